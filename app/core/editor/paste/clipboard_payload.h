#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace zn {

// What the system clipboard offered at the moment of a paste, read once. fileUrls come only
// from the file manager's formats (text/uri-list, x-special/gnome-copied-files), never from
// plain text that merely looks like a path.
struct ClipboardPayload {
    QString text;
    std::optional<QString> html;
    QByteArray imageBytes; // encoded as offered (PNG, JPEG, GIF, WebP, BMP)
    QString imageMime;
    QList<QUrl> fileUrls;

    bool hasImage() const { return !imageBytes.isEmpty(); }
};

} // namespace zn
