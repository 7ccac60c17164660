#include "core/editor/blocks/note_header_block.h"

#include <QUrl>

#include <QRegularExpression>

namespace zn {

bool NoteHeaderBlockNode::hasEquivalentContent(const DocumentNode& other) const
{
    const auto* o = dynamic_cast<const NoteHeaderBlockNode*>(&other);
    return o && o->_data == _data;
}

bool looksLikeDefaultDateTitle(const QString& title)
{
    static const QRegularExpression re(
        QStringLiteral("^(?:\\d{4}\\s*年\\s*\\d{1,2}\\s*月\\s*\\d{1,2}\\s*日|(?:[A-Za-z]{3,9}\\s+\\d{1,2},?\\s+\\d{4}|"
                       "\\d{1,2}\\s+[A-Za-z]{3,9}\\s+\\d{4}))\\s*,?\\s*\\d{1,2}:\\d{2}\\s*(?:AM|PM)?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(title.trimmed()).hasMatch();
}

bool isCoverImagePath(const QString& text)
{
    const QString lower = text.toLower();
    for (const char* ext : {".png", ".jpg", ".jpeg", ".gif", ".webp", ".bmp"})
        if (lower.endsWith(QLatin1String(ext)))
            return true;
    return false;
}

bool isCoverImageUrl(const QString& text)
{
    const QString lower = text.toLower();
    if (!lower.startsWith(QLatin1String("http://")) && !lower.startsWith(QLatin1String("https://")))
        return false;
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && isCoverImagePath(url.path());
}

} // namespace zn
