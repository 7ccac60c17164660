#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace zn {

// The one SHA-256 of the program. The raw 32 bytes:
QByteArray sha256(QByteArrayView bytes);
// As 64 lowercase hex digits:
QString sha256Hex(QByteArrayView bytes);
// Of the text's UTF-8 bytes.
QString sha256HexOfText(const QString& text);

} // namespace zn
