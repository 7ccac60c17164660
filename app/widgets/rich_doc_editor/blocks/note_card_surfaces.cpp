#include "widgets/rich_doc_editor/blocks/note_card_surfaces.h"

#include "l10n/s.h"

#include <QPainter>
#include <QTextLayout>
#include <QTimer>

#include <cmath>

namespace zn {

namespace {

QColor cardAlpha(QColor c, qreal opacity)
{
    c.setAlphaF(float(opacity));
    return c;
}

QColor mix(const QColor& a, const QColor& b, qreal t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

qreal cardLuminance(const QColor& c)
{
    auto lin = [](qreal v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

QString metaText(const DocumentNode& node, const char* key)
{
    const QVariant v = node.metadata().value(QLatin1String(key));
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

QFont cardFont(int px, QFont::Weight weight = QFont::Normal, bool italic = false)
{
    QFont f;
    f.setPixelSize(px);
    f.setWeight(weight);
    f.setItalic(italic);
    return f;
}

// Lays text out in a width, at most maxLines lines (0: no limit), the last one elided.
qreal paintWrapped(QPainter* painter, const QString& text, const QFont& font, const QRectF& box, int maxLines,
                   qreal lineFactor)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const qreal lineHeight = QFontMetricsF(font).height() * lineFactor;
    layout.beginLayout();
    qreal y = 0;
    int lines = 0;
    QList<std::pair<int, int>> ranges;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(box.width());
        ranges.push_back({line.textStart(), line.textLength()});
        ++lines;
        y += lineHeight;
        if (maxLines > 0 && lines == maxLines)
            break;
    }
    layout.endLayout();
    if (painter) {
        painter->setFont(font);
        const QFontMetricsF fm(font);
        for (int i = 0; i < ranges.size(); ++i) {
            QString piece = text.mid(ranges[i].first, ranges[i].second).trimmed();
            const bool last = i == ranges.size() - 1;
            if (last && ranges[i].first + ranges[i].second < text.size())
                piece = fm.elidedText(piece + QStringLiteral("…"), Qt::ElideRight, box.width());
            painter->drawText(QRectF(box.left(), box.top() + i * lineHeight, box.width(), lineHeight),
                              Qt::AlignLeft | Qt::AlignVCenter, piece);
        }
    }
    return y;
}

} // namespace

bool isRefBlockParagraph(const DocumentNode& node)
{
    if (!dynamic_cast<const ParagraphNode*>(&node))
        return false;
    const auto a = node.metadata().attribution(node_keys::blockType);
    return (a && a->id() == QLatin1String("ref_block"))
           || node.metadata().string(node_keys::kxBlockType) == QLatin1String("ref_block");
}

bool isEmbedParagraph(const DocumentNode& node)
{
    return dynamic_cast<const ParagraphNode*>(&node)
           && node.metadata().value(QStringLiteral("embedTarget")).typeId() == QMetaType::QString;
}

// --- Reference ---

RefBlockSurface::RefBlockSurface(NodePtr node, NoteContentLoader loader, NoteOpener opener, QColor paper,
                                 std::optional<EditorTypography> typography)
    : AtomicTextSurface(std::move(node)), _loader(std::move(loader)), _opener(std::move(opener)), _paper(paper),
      _typography(typography)
{
    load();
}

QString RefBlockSurface::targetTitle() const
{
    const QString t = metaText(*_node, "target_title");
    return t.isEmpty() ? S::tr(QStringLiteral("Unknown reference"), QStringLiteral("未知引用")) : t;
}

QString RefBlockSurface::targetNoteId() const { return metaText(*_node, "target_note_id"); }

RefMode RefBlockSurface::mode() const
{
    return metaText(*_node, "ref_mode") == QLatin1String("embed") ? RefMode::embed : RefMode::reference;
}

RefPreview RefBlockSurface::preview() const
{
    const QString p = metaText(*_node, "ref_preview");
    return p == QLatin1String("title") ? RefPreview::title : p == QLatin1String("full") ? RefPreview::full : RefPreview::snippet;
}

QString RefBlockSurface::snippet(const QString& text)
{
    return text.size() <= 150 ? text : text.left(150) + QStringLiteral("...");
}

QColor RefBlockSurface::inkFor(const QColor& paper)
{
    return cardLuminance(paper) >= 0.5 ? mix(paper, QColor(0x1F, 0x29, 0x37), 0.5) : mix(paper, QColor(0xE5, 0xE7, 0xEB), 0.65);
}

void RefBlockSurface::load()
{
    const QString key = targetTitle() + QChar(0) + targetNoteId();
    if (key == _loadedFor)
        return;
    _loadedFor = key;
    _content.reset();
    if (preview() != RefPreview::title && _loader)
        _content = _loader(targetTitle());
}

void RefBlockSurface::setNode(const NodePtr& node)
{
    AtomicTextSurface::setNode(node);
    load();
}

QString RefBlockSurface::previewText() const
{
    if (!_content || _content->isLocked || preview() == RefPreview::title)
        return {};
    return preview() == RefPreview::full ? _content->text : snippet(_content->text);
}

qreal RefBlockSurface::margin() const
{
    if (!_typography || _typography->ruleUnit <= 0)
        return 4;
    return _typography->lined ? 0 : _typography->ruleUnit / 2;
}

QRectF RefBlockSurface::previewRect() const
{
    return QRectF(12, margin() + 10 + 42 + 8, std::max<qreal>(10, _size.width() - 24), 0);
}

QSizeF RefBlockSurface::performLayout(qreal width)
{
    qreal h = 2 * margin() + 20 + 42; // padding and the header row (title and kind chip)
    const bool locked = _content && _content->isLocked;
    const QString text = previewText();
    if (locked)
        h += 8 + 30;
    else if (!text.isEmpty())
        h += 8 + 16 + paintWrapped(nullptr, text, cardFont(12), QRectF(0, 0, std::max<qreal>(10, width - 24 - 18), 0),
                                   preview() == RefPreview::full ? 0 : 8, 1.4);
    if (_typography && _typography->lined)
        h = snapToRuleUnit(h, _typography->ruleUnit);
    return {width, h};
}

void RefBlockSurface::paint(QPainter& painter, const ComponentPaintContext& context) const
{
    const QColor ink = inkFor(_paper);
    const bool embed = mode() == RefMode::embed;
    const QRectF card = QRectF(0, margin(), _size.width(), _size.height() - 2 * margin()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(cardAlpha(ink, embed ? 0.25 : 0.15), 1));
    painter.setBrush(cardAlpha(ink, embed ? 0.08 : 0.04));
    painter.drawRoundedRect(card, 8, 8);
    qreal x = card.left() + 12;
    const qreal top = card.top() + 10;
    if (embed) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(cardAlpha(ink, 0.4));
        painter.drawRoundedRect(QRectF(x, top + 9, 3, 24), 2, 2);
        x += 13;
    }
    // Link or book-stack icon.
    const QColor muted = cardAlpha(ink, 0.6);
    painter.setPen(QPen(muted, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const QRectF icon(x, top + 12, 18, 18);
    if (embed) {
        for (int i = 0; i < 3; ++i)
            painter.drawRoundedRect(QRectF(icon.left() + 1, icon.top() + 2 + i * 5, icon.width() - 2, 4), 1, 1);
    } else {
        painter.drawRoundedRect(QRectF(icon.left() + 1, icon.center().y() - 3.5, 9, 7), 3.5, 3.5);
        painter.drawRoundedRect(QRectF(icon.left() + 8, icon.center().y() - 3.5, 9, 7), 3.5, 3.5);
    }
    x += 28;
    const qreal right = card.right() - 12 - (targetNoteId().isEmpty() ? 0 : 20);
    painter.setPen(ink);
    const QFont title = cardFont(14, QFont::Medium);
    painter.setFont(title);
    const QString blockId = metaText(*_node, "target_block_id");
    const qreal chipW = blockId.isEmpty() ? 0 : QFontMetricsF(cardFont(10)).horizontalAdvance(QLatin1Char('#') + blockId) + 14;
    const QString shownTitle = QFontMetricsF(title).elidedText(targetTitle(), Qt::ElideRight, std::max<qreal>(10, right - x - chipW));
    painter.drawText(QRectF(x, top, right - x, 22), Qt::AlignLeft | Qt::AlignVCenter, shownTitle);
    if (!blockId.isEmpty()) {
        const qreal cx = x + QFontMetricsF(title).horizontalAdvance(shownTitle) + 6;
        QFont mono = cardFont(10);
        mono.setFamily(QStringLiteral("monospace"));
        painter.setFont(mono);
        const QRectF chip(cx, top + 3, chipW - 6, 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(cardAlpha(ink, 0.1));
        painter.drawRoundedRect(chip, 3, 3);
        painter.setPen(cardAlpha(ink, 0.5));
        painter.drawText(chip, Qt::AlignCenter, QLatin1Char('#') + blockId);
    }
    const QString kind = embed ? S::tr(QStringLiteral("Embed"), QStringLiteral("嵌入"))
                               : S::tr(QStringLiteral("Reference"), QStringLiteral("引用"));
    const QFont kindFont = cardFont(10);
    const QRectF kindChip(x, top + 24, QFontMetricsF(kindFont).horizontalAdvance(kind) + 12, 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(cardAlpha(ink, 0.1));
    painter.drawRoundedRect(kindChip, 4, 4);
    painter.setFont(kindFont);
    painter.setPen(cardAlpha(ink, 0.6));
    painter.drawText(kindChip, Qt::AlignCenter, kind);
    if (!targetNoteId().isEmpty()) {
        const QRectF open(card.right() - 12 - 14, top + 14, 14, 14);
        painter.setPen(QPen(muted, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(open.adjusted(0, 3, -3, 0), 1.5, 1.5);
        painter.drawLine(open.center(), open.topRight());
        painter.drawPolyline(QPolygonF{open.topRight() + QPointF(-5, 0), open.topRight(), open.topRight() + QPointF(0, 5)});
    }
    const QRectF body(card.left() + 12, top + 42 + 8, card.width() - 24, card.bottom() - 10 - (top + 42 + 8));
    if (_content && _content->isLocked) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(cardAlpha(ink, 0.05));
        painter.drawRoundedRect(body, 4, 4);
        painter.setPen(cardAlpha(ink, 0.5));
        painter.setFont(cardFont(12, QFont::Normal, true));
        painter.drawText(body.adjusted(30, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         S::tr(QStringLiteral("Content is encrypted"), QStringLiteral("内容已加密")));
        painter.setPen(QPen(cardAlpha(ink, 0.4), 1.4));
        painter.setBrush(Qt::NoBrush);
        const QRectF lock(body.left() + 10, body.center().y() - 3, 10, 8);
        painter.drawRoundedRect(lock, 1.5, 1.5);
        painter.drawArc(QRectF(lock.left() + 2, lock.top() - 5, 6, 9), 0, 180 * 16);
    } else if (const QString text = previewText(); !text.isEmpty()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(cardAlpha(ink, 0.03));
        painter.drawRoundedRect(body, 4, 4);
        painter.fillRect(QRectF(body.left(), body.top(), 2, body.height()), cardAlpha(ink, 0.2));
        painter.setPen(cardAlpha(ink, 0.7));
        paintWrapped(&painter, text, cardFont(12), body.adjusted(10, 8, -8, -8), preview() == RefPreview::full ? 0 : 8, 1.4);
    }
    painter.restore();
    if (context.selection)
        for (const QRectF& r : selectionRects(context.selection->first, context.selection->second))
            painter.fillRect(r, context.selectionColor);
}

bool RefBlockSurface::pressAt(QPointF, Qt::KeyboardModifiers modifiers)
{
    if (!_opener || targetNoteId().isEmpty() || modifiers != Qt::NoModifier)
        return false;
    QTimer::singleShot(0, [opener = _opener, title = metaText(*_node, "target_title")] { opener(title); });
    return true;
}

Qt::CursorShape RefBlockSurface::cursorAt(QPointF) const
{
    return _opener && !targetNoteId().isEmpty() ? Qt::PointingHandCursor : Qt::ArrowCursor;
}

// --- Embed ---

EmbedBlockSurface::EmbedBlockSurface(NodePtr node, NoteContentLoader loader, NoteOpener opener, QColor paper,
                                     std::optional<EditorTypography> typography)
    : AtomicTextSurface(std::move(node)), _loader(std::move(loader)), _opener(std::move(opener)), _paper(paper),
      _typography(typography)
{
    load();
}

QString EmbedBlockSurface::target() const { return metaText(*_node, "embedTarget"); }

void EmbedBlockSurface::load()
{
    if (_loadedFor == target() && (_loaded || !_loader))
        return;
    _loadedFor = target();
    _content.reset();
    _loaded = false;
    if (_loader) {
        _content = _loader(target());
        _loaded = true;
    }
}

void EmbedBlockSurface::setNode(const NodePtr& node)
{
    AtomicTextSurface::setNode(node);
    load();
}

QString EmbedBlockSurface::bodyText() const
{
    if (!_loaded)
        return {};
    if (!_content)
        return S::tr(QStringLiteral("Note not found: "), QStringLiteral("未找到笔记: ")) + target();
    if (_content->isLocked)
        return S::tr(QStringLiteral("Note is encrypted, click to view"), QStringLiteral("笔记已加密，点击查看"));
    return _content->text.size() > 300 ? _content->text.left(300) + QStringLiteral("...") : _content->text;
}

qreal EmbedBlockSurface::margin() const
{
    if (!_typography || _typography->ruleUnit <= 0)
        return 8;
    return _typography->lined ? 0 : _typography->ruleUnit / 2;
}

QSizeF EmbedBlockSurface::performLayout(qreal width)
{
    qreal h = 2 * margin() + 34; // frame and title row
    const QString body = bodyText();
    if (!body.isEmpty()) {
        const bool plain = _content && !_content->isLocked;
        h += 24 + paintWrapped(nullptr, body, cardFont(plain ? 13 : 12), QRectF(0, 0, std::max<qreal>(10, width - 24), 0),
                               plain ? 8 : 2, plain ? 1.5 : 1.2);
    }
    if (_typography && _typography->lined)
        h = snapToRuleUnit(h, _typography->ruleUnit);
    return {width, h};
}

void EmbedBlockSurface::paint(QPainter& painter, const ComponentPaintContext& context) const
{
    const bool dark = cardLuminance(_paper) < 0.5;
    const QColor base = dark ? QColor(Qt::white) : QColor(Qt::black);
    const QColor border = cardAlpha(base, dark ? 0.24 : 0.12);
    const QColor text = cardAlpha(base, dark ? 0.7 : 0.87);
    const QRectF frame = QRectF(0, margin(), _size.width(), _size.height() - 2 * margin()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(border, 1));
    painter.setBrush(cardAlpha(base, dark ? 0.05 : 0.02));
    painter.drawRoundedRect(frame, 8, 8);
    painter.drawLine(QPointF(frame.left(), frame.top() + 34), QPointF(frame.right(), frame.top() + 34));
    // Title row: link (or lock) icon, title, open icon.
    const bool locked = _content && _content->isLocked;
    const QRectF icon(frame.left() + 12, frame.top() + 10, 14, 14);
    painter.setPen(QPen(cardAlpha(text, 0.6 * text.alphaF()), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    if (locked) {
        const QRectF lock(icon.left() + 2, icon.center().y() - 1, 10, 7);
        painter.drawRoundedRect(lock, 1.5, 1.5);
        painter.drawArc(QRectF(lock.left() + 2, lock.top() - 5, 6, 9), 0, 180 * 16);
    } else {
        painter.drawRoundedRect(QRectF(icon.left(), icon.center().y() - 3, 8, 6), 3, 3);
        painter.drawRoundedRect(QRectF(icon.left() + 6, icon.center().y() - 3, 8, 6), 3, 3);
    }
    const QFont titleFont = cardFont(12, QFont::Medium);
    const QString title = _content ? _content->title : target();
    const QRectF titleBox(icon.right() + 8, frame.top(), frame.width() - 12 - 14 - 8 - 12 - 12 - 8, 34);
    painter.setFont(titleFont);
    painter.setPen(dark ? QColor(0x8A, 0xB4, 0xF8) : QColor(0x1A, 0x73, 0xE8));
    painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(titleFont).elidedText(title, Qt::ElideRight, titleBox.width()));
    const QRectF open(frame.right() - 12 - 12, frame.top() + 11, 12, 12);
    painter.setPen(QPen(cardAlpha(text, 0.4 * text.alphaF()), 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawRoundedRect(open.adjusted(0, 3, -3, 0), 1.5, 1.5);
    painter.drawLine(open.center(), open.topRight());
    // Body.
    const QString body = bodyText();
    if (!body.isEmpty()) {
        const bool plain = _content && !_content->isLocked;
        QColor bodyColor = plain ? text : cardAlpha(base, (dark ? 0.7 : 0.87) * 0.5);
        if (!_content)
            bodyColor = cardAlpha(base, 0.5);
        painter.setPen(bodyColor);
        paintWrapped(&painter, body, cardFont(plain ? 13 : 12, QFont::Normal, !plain),
                     QRectF(frame.left() + 12, frame.top() + 34 + 12, frame.width() - 24, frame.height() - 34 - 24),
                     plain ? 8 : 2, plain ? 1.5 : 1.2);
    }
    painter.restore();
    if (context.selection)
        for (const QRectF& r : selectionRects(context.selection->first, context.selection->second))
            painter.fillRect(r, context.selectionColor);
}

bool EmbedBlockSurface::pressAt(QPointF, Qt::KeyboardModifiers modifiers)
{
    if (!_opener || target().isEmpty() || modifiers != Qt::NoModifier)
        return false;
    QTimer::singleShot(0, [opener = _opener, t = target()] { opener(t); });
    return true;
}

Qt::CursorShape EmbedBlockSurface::cursorAt(QPointF) const
{
    return _opener ? Qt::PointingHandCursor : Qt::ArrowCursor;
}

} // namespace zn
