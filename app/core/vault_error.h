#pragma once
#include <QString>
#include <stdexcept>

namespace zn {

// The one exception type of the vault: a kind a caller can branch on, an optional
// stable code for callers that need more than the kind, and the message (already in
// the current interface language for state errors the user sees). It sits below the
// services because the sync engine's codecs in core report damaged payloads with it.
class VaultError : public std::runtime_error {
public:
    enum class Kind {
        argument,       // bad key length, bad nonce length
        format,         // not base64, not JSON
        type,           // JSON of the wrong shape
        authentication, // GCM tag mismatch: wrong key or damaged data
        state,          // locked, missing record, refused vault
        io,             // file system
    };

    VaultError(Kind kind, const QString& message, const QString& code = {})
        : std::runtime_error(message.toStdString()), _kind(kind), _message(message), _code(code)
    {
    }

    Kind kind() const { return _kind; }
    QString message() const { return _message; }
    QString code() const { return _code; }

private:
    Kind _kind;
    QString _message;
    QString _code;
};

} // namespace zn
