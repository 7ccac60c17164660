#include "core/editor/paste/clipboard_reader.h"

#include <QBuffer>
#include <QImage>
#include <QMimeData>

namespace zn {

ClipboardPayload clipboardPayloadFrom(const QMimeData* mime)
{
    ClipboardPayload out;
    if (!mime)
        return out;
    if (mime->hasText())
        out.text = mime->text();
    if (mime->hasHtml())
        out.html = mime->html();
    for (const char* format : {"image/png", "image/jpeg", "image/gif", "image/webp", "image/bmp"}) {
        const QString f = QString::fromLatin1(format);
        if (mime->hasFormat(f)) {
            const QByteArray bytes = mime->data(f);
            if (!bytes.isEmpty()) {
                out.imageBytes = bytes;
                out.imageMime = f;
                break;
            }
        }
    }
    if (out.imageBytes.isEmpty() && mime->hasImage()) {
        const QImage image = qvariant_cast<QImage>(mime->imageData());
        if (!image.isNull()) {
            QBuffer buffer(&out.imageBytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            out.imageMime = QStringLiteral("image/png");
        }
    }
    // GNOME and other file managers: "copy" or "cut", then one URL per line.
    const QString gnome = QStringLiteral("x-special/gnome-copied-files");
    if (mime->hasFormat(gnome)) {
        const QStringList lines = QString::fromUtf8(mime->data(gnome)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (int i = 1; i < lines.size(); ++i) {
            const QUrl url(lines.at(i).trimmed());
            if (url.isLocalFile())
                out.fileUrls << url;
        }
    } else if (mime->hasUrls()) {
        for (const QUrl& url : mime->urls())
            if (url.isLocalFile())
                out.fileUrls << url;
    }
    return out;
}

} // namespace zn
