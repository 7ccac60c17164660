#include "core/editor/paste/paste_text_rules.h"

#include "core/editor/codec/legacy_content_migrations.h"

#include <QRegularExpression>

#include <array>

namespace zn {

namespace {

const QStringList& pasteImageExtensions(ImageNameSet set)
{
    static const QStringList files{QStringLiteral(".png"), QStringLiteral(".jpg"), QStringLiteral(".jpeg"),
                                   QStringLiteral(".gif"), QStringLiteral(".webp"), QStringLiteral(".bmp"),
                                   QStringLiteral(".heic")};
    static const QStringList resourceText{QStringLiteral(".png"),  QStringLiteral(".jpg"),  QStringLiteral(".jpeg"),
                                          QStringLiteral(".gif"),  QStringLiteral(".webp"), QStringLiteral(".bmp"),
                                          QStringLiteral(".tiff"), QStringLiteral(".tif")};
    static const QStringList mixed = resourceText + QStringList{QStringLiteral(".heic")};
    switch (set) {
    case ImageNameSet::files:
        return files;
    case ImageNameSet::resourceText:
        return resourceText;
    case ImageNameSet::mixedText:
        break;
    }
    return mixed;
}

} // namespace

bool looksLikeMarkdown(const QString& text)
{
    if (text.size() < 10 || !text.contains(QLatin1Char('\n')))
        return false;
    using O = QRegularExpression::PatternOption;
    static const std::array<QRegularExpression, 10> patterns{
        QRegularExpression(QStringLiteral("^#{1,6}\\s"), O::MultilineOption),
        QRegularExpression(QStringLiteral("\\*\\*.*?\\*\\*")),
        QRegularExpression(QStringLiteral("^\\d+\\.\\s"), O::MultilineOption),
        QRegularExpression(QStringLiteral("^[-*+]\\s"), O::MultilineOption),
        QRegularExpression(QStringLiteral("\\[.*?\\]\\(.*?\\)")),
        QRegularExpression(QStringLiteral("^```"), O::MultilineOption),
        QRegularExpression(QStringLiteral("^>\\s"), O::MultilineOption),
        QRegularExpression(QStringLiteral("^\\|.*\\|.*$"), O::MultilineOption),
        QRegularExpression(QStringLiteral("\\$\\$.*?\\$\\$"), O::MultilineOption),
        QRegularExpression(QStringLiteral("^---$|^\\*\\*\\*$"), O::MultilineOption),
    };
    int hits = 0;
    for (const auto& re : patterns)
        if (re.match(text).hasMatch() && ++hits >= 2)
            return true;
    return false;
}

TsvParse parseTsvTable(const QString& text, int maxRows, int maxColumns)
{
    TsvParse out;
    if (text.isEmpty() || !text.contains(QLatin1Char('\t')))
        return out;
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = normalized.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    if (lines.size() < 2)
        return out;
    int withTab = 0;
    for (const QString& l : std::as_const(lines))
        if (l.contains(QLatin1Char('\t')))
            ++withTab;
    if (withTab < 0.8 * double(lines.size()))
        return out;
    std::vector<QStringList> fields;
    fields.reserve(size_t(lines.size()));
    int columns = 0;
    double sum = 0;
    for (const QString& l : std::as_const(lines)) {
        fields.push_back(l.split(QLatin1Char('\t')));
        columns = std::max(columns, int(fields.back().size()));
        sum += double(fields.back().size());
    }
    if (columns < 2)
        return out;
    const double mean = sum / double(fields.size());
    double variance = 0;
    for (const QStringList& f : fields)
        variance += (double(f.size()) - mean) * (double(f.size()) - mean);
    variance /= double(fields.size());
    if (variance > 1.0)
        return out;
    if (int(fields.size()) > maxRows || columns > maxColumns) {
        out.verdict = TsvVerdict::tooLarge;
        return out;
    }
    out.verdict = TsvVerdict::table;
    out.table.columns = columns;
    out.table.rows.reserve(fields.size());
    for (const QStringList& f : fields) {
        QStringList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << (c < f.size() ? f.at(c).trimmed() : QString());
        out.table.rows.push_back(std::move(row));
    }
    return out;
}

bool looksLikeImageBytes(const QByteArray& b)
{
    if (b.size() < 4)
        return false;
    const auto u = [&b](int i) { return uchar(b.at(i)); };
    if (u(0) == 0x89 && b.mid(1, 3) == "PNG")
        return true;
    if (u(0) == 0xFF && u(1) == 0xD8 && u(2) == 0xFF)
        return true;
    if (b.startsWith("GIF8") || b.startsWith("BM"))
        return true;
    if (b.size() >= 12 && b.startsWith("RIFF") && b.mid(8, 4) == "WEBP")
        return true;
    if (b.startsWith(QByteArray("II\x2a\x00", 4)) || b.startsWith(QByteArray("MM\x00\x2a", 4)))
        return true;
    return false;
}

std::optional<QUrl> rewriteUnsupportedFormatUrl(const QUrl& url)
{
    const QString before = url.toString(QUrl::FullyEncoded);
    QString s = before;
    for (const char* f : {"/f_avif", "/f_heif", "/f_heic"})
        s.replace(QLatin1String(f), QStringLiteral("/f_jpg"));
    static const QRegularExpression query(QStringLiteral("([?&](?:format|output|fm|f)=)(?:avif|heif|heic)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    s.replace(query, QStringLiteral("\\1jpg"));
    if (s == before)
        return std::nullopt;
    return QUrl(s, QUrl::StrictMode);
}

bool isImageName(const QString& nameOrPath, ImageNameSet set)
{
    const QString lower = nameOrPath.toLower();
    for (const QString& ext : pasteImageExtensions(set))
        if (lower.endsWith(ext))
            return true;
    return false;
}

bool isAttachmentUrl(const QString& text)
{
    return text.startsWith(QLatin1String("att://")) || text.startsWith(QLatin1String("attachment://"));
}

std::optional<QString> encodeInternalResourceClipboardText(const QString& displayName, const QString& reference)
{
    const QString ref = reference.trimmed();
    if (ref.isEmpty())
        return std::nullopt;
    const QString name = displayName.trimmed();
    if (name.isEmpty() || !isAttachmentUrl(ref))
        return ref;
    return ref + QStringLiteral("@@") + QString::fromUtf8(QUrl::toPercentEncoding(name));
}

ResourceClipboardText decodeInternalResourceClipboardText(const QString& text)
{
    ResourceClipboardText out;
    const int at = text.indexOf(QStringLiteral("@@"));
    if (at < 1) {
        out.url = text.trimmed();
        return out;
    }
    out.url = text.left(at).trimmed();
    const QString raw = text.mid(at + 2).trimmed();
    const QString decoded = QUrl::fromPercentEncoding(raw.toUtf8());
    out.displayName = decoded.contains(QChar::ReplacementCharacter) ? raw : decoded;
    return out;
}

QString resourceNameOfUrl(const QString& url)
{
    const QUrl u(url);
    if (u.isValid()) {
        const QString last = u.path().section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty);
        if (!last.isEmpty())
            return QUrl::fromPercentEncoding(last.toUtf8());
        if (!u.host().isEmpty())
            return u.host();
    }
    return QStringLiteral("attachment");
}

std::optional<QString> attachmentResourceId(const QString& url)
{
    const QString id = resourceIdFromAttachmentUrl(url);
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

bool isImageWebUrl(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.contains(QLatin1Char('\n')) || t.contains(QLatin1Char(' ')))
        return false;
    const QUrl u(t, QUrl::StrictMode);
    if (!u.isValid() || (u.scheme() != QLatin1String("http") && u.scheme() != QLatin1String("https")))
        return false;
    return isImageName(u.path(), ImageNameSet::files);
}

} // namespace zn
