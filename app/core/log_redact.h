#pragma once
#include <QString>

namespace zn {

// Short, stable log forms of secrets, identifiers and addresses: they reveal nothing
// but let two log lines about the same value be matched. Pure functions.

// "(empty)", or "(set #<fp>)". The value is not trimmed.
QString redactSecret(const QString& value);
// "(empty)" for blank text, else "#<fp>" of the trimmed text.
QString redactId(const QString& value);
// "<scheme>://#<fp of host>" plus "/…" when there is a path; "#<fp>" when there is no host.
// Port, user information, query and fragment never appear.
QString redactUrl(const QString& value);
// First 8 lower-case hex digits of the SHA-256 of the UTF-8 bytes.
QString logFingerprint(const QString& text);

} // namespace zn
