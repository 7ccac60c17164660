#include "widgets/markdown/markdown_preview.h"

#include "core/typeset/math_typesetter.h"
#include "l10n/s.h"

#include "utils/log_categories.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTextDocument>

namespace zn {

MarkdownPreview::MarkdownPreview(QWidget* parent) : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("markdownPreview"));
    setFrameShape(QFrame::NoFrame);
    setViewportMargins(36, 12, 30, 24);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(this, &QTextBrowser::anchorClicked, this, &MarkdownPreview::onAnchor);
}

void MarkdownPreview::setMarkdown(const QString& markdown, const QString& query)
{
    if (markdown != _markdown)
        _expanded.clear();
    _markdown = markdown;
    _query = query;
    render();
}

void MarkdownPreview::setInk(const QColor& ink)
{
    if (ink == _ink)
        return;
    _ink = ink;
    render();
}

void MarkdownPreview::setFontPixelSize(qreal size)
{
    _fontPx = size > 0 ? size : 16;
}

void MarkdownPreview::toggleDetails(int index)
{
    if (!_expanded.remove(index))
        _expanded.insert(index);
    render();
}

void MarkdownPreview::render()
{
    MdPreviewOptions o;
    o.query = _query;
    o.expandedDetails = _expanded;
    o.inkHex = _ink.name();
    o.chinese = S::isZh();
    _doc = renderMarkdownPreview(_markdown, o);
    const int scroll = verticalScrollBar()->value();
    const QString css = QStringLiteral(
        "body { color: %1; } code, pre { font-family: monospace; } "
        "pre { background-color: rgba(127,127,127,0.10); padding: 12px; } "
        "table { border-collapse: collapse; } th, td { border: 1px solid rgba(127,127,127,0.45); padding: 4px 8px; } "
        "blockquote { margin-left: 14px; padding-left: 16px; border-left: 2px solid rgba(127,127,127,0.4); } "
        "a { color: #448AFF; }").arg(_ink.name());
    document()->setDefaultStyleSheet(css);
    // Resources of the last rendering are dropped: formula and image indexes start again.
    document()->clear();
    setHtml(_doc.html);
    verticalScrollBar()->setValue(scroll);
}

QVariant MarkdownPreview::loadResource(int type, const QUrl& name)
{
    if (type != QTextDocument::ImageResource)
        return {};
    const QString scheme = name.scheme();
    bool ok = false;
    const int index = name.path().toInt(&ok);
    if (!ok || index < 0)
        return {};
    if (scheme == QLatin1String("zn-formula") && index < _doc.formulas.size()) {
        static MathTypesetter typesetter;
        const MdPreviewFormula& f = _doc.formulas[index];
        const MathResult r = typesetter.typeset(f.latex, f.display ? MathMode::Display : MathMode::Text,
                                                f.display ? _fontPx * 1.15 : _fontPx, _ink);
        if (const auto* box = std::get_if<MathBox>(&r))
            return box->toImage(1.0, 2);
        // A formula that does not parse shows its source.
        QFont font = this->font();
        font.setPixelSize(int(_fontPx));
        const QFontMetrics fm(font);
        QImage source(fm.horizontalAdvance(f.latex) + 4, fm.height() + 2, QImage::Format_ARGB32_Premultiplied);
        source.fill(Qt::transparent);
        QPainter p(&source);
        p.setFont(font);
        p.setPen(QColor(0xD3, 0x2F, 0x2F));
        p.drawText(2, fm.ascent() + 1, f.latex);
        return source;
    }
    if (scheme == QLatin1String("zn-att") && index < _doc.images.size()) {
        const MdPreviewImage& im = _doc.images[index];
        if (imageLoader) {
            const std::optional<QImage> img = imageLoader(im.resourceId);
            return img ? QVariant(fitted(*img, im.width)) : QVariant();
        }
        if (const auto it = _images.constFind(im.resourceId); it != _images.cend())
            return it->isNull() ? QVariant() : QVariant(fitted(*it, im.width));
        if (fetchImage) {
            _images.insert(im.resourceId, QImage()); // asked once per rendering of the note
            auto fetching = fetch(im.resourceId);
            Q_UNUSED(fetching);
        }
        return {};
    }
    // Nothing else is fetched: no files, no network.
    return {};
}

QImage MarkdownPreview::fitted(const QImage& image, double width) const
{
    if (image.isNull())
        return image;
    const double avail = std::max(100, viewport()->width() - 40);
    const double w = std::min(width > 0 ? width : 800.0, avail);
    return image.width() > w ? image.scaledToWidth(int(w), Qt::SmoothTransformation) : image;
}

QCoro::Task<void> MarkdownPreview::fetch(QString resourceId)
{
    const QPointer<MarkdownPreview> self(this);
    std::optional<QByteArray> bytes;
    try {
        auto reading = fetchImage(resourceId);
        bytes = co_await reading;
    } catch (const std::exception& e) {
        qCWarning(lcEditor) << "[MarkdownPreview] picture not readable:" << e.what();
    }
    if (!self || !bytes)
        co_return;
    const QImage image = QImage::fromData(*bytes);
    if (image.isNull())
        co_return;
    self->_images.insert(resourceId, image);
    self->render();
}

void MarkdownPreview::onAnchor(const QUrl& url)
{
    const QString s = url.toString();
    if (s.startsWith(QLatin1String("zn-details:"))) {
        bool ok = false;
        const int index = s.mid(11).toInt(&ok);
        if (ok)
            toggleDetails(index);
        return;
    }
    if (s.startsWith(QLatin1String("zn-wiki:"))) {
        Q_EMIT wikiLinkActivated(QUrl::fromPercentEncoding(s.mid(8).toUtf8()));
        return;
    }
    Q_EMIT linkActivated(s);
}

} // namespace zn
