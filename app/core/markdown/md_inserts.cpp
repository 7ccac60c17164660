#include "core/markdown/md_inserts.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace zn {

namespace {

QString mdFileKind(const QString& name)
{
    static const QStringList image{"png", "jpg", "jpeg", "gif", "webp", "bmp"};
    static const QStringList video{"mp4", "webm", "mov", "mkv", "avi"};
    static const QStringList audio{"mp3", "wav", "m4a", "aac", "flac", "ogg"};
    const QString ext = QFileInfo(name).suffix().toLower();
    if (ext.isEmpty())
        return QStringLiteral("other");
    if (image.contains(ext))
        return QStringLiteral("image");
    if (video.contains(ext))
        return QStringLiteral("video");
    if (audio.contains(ext))
        return QStringLiteral("audio");
    return QStringLiteral("other");
}

} // namespace

QString markdownTableText(int rows, int columns, bool chinese)
{
    rows = std::clamp(rows, 0, kMdTableMaxRows);
    columns = std::clamp(columns, 1, kMdTableMaxColumns);
    const QString header = chinese ? QStringLiteral(" 标题 |") : QStringLiteral(" Header |");
    const QString content = chinese ? QStringLiteral(" 内容 |") : QStringLiteral(" Content |");
    QString out = QStringLiteral("\n|") + header.repeated(columns) + QStringLiteral("\n|")
        + QStringLiteral(" --- |").repeated(columns) + QLatin1Char('\n');
    const QString row = QLatin1Char('|') + content.repeated(columns) + QLatin1Char('\n');
    out += row.repeated(rows);
    return out;
}

QString markdownAttachmentLine(const QString& name, const QString& url)
{
    const QString kind = mdFileKind(name);
    if (kind == QLatin1String("image"))
        return QStringLiteral("![") + name + QStringLiteral(";400;align=left](") + url + QLatin1Char(')');
    const QString mark = kind == QLatin1String("video") ? QStringLiteral("▶ ")
        : kind == QLatin1String("audio")                ? QStringLiteral("🎵 ")
                                                        : QStringLiteral("📎 ");
    return QLatin1Char('[') + mark + name + QStringLiteral("](") + url + QLatin1Char(')');
}

bool isMarkdownImageFile(const QString& name) { return mdFileKind(name) == QLatin1String("image"); }

} // namespace zn
