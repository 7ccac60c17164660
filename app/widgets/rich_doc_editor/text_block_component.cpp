#include "widgets/rich_doc_editor/text_block_component.h"

#include "core/editor/default_edit_commands.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>

#include <cmath>

namespace zn {

namespace {

constexpr QChar kLineSeparator = QChar(0x2028);
constexpr QChar kNoBreakSpace = QChar(0x00A0);

const QFont& baseApplicationFont()
{
    static const QFont f = [] {
        QFont font;
        font.setStyleStrategy(QFont::PreferAntialias);
        return font;
    }();
    return f;
}

int listIndent(const DocumentNode& n)
{
    if (auto l = dynamic_cast<const ListItemNode*>(&n))
        return l->indent();
    if (auto t = dynamic_cast<const TaskNode*>(&n))
        return t->indent();
    if (auto p = dynamic_cast<const ParagraphNode*>(&n))
        return p->indent();
    return 0;
}

} // namespace

TextBlockComponent::TextBlockComponent(NodePtr node, Editor* editor, InlineStyler inlineStyler,
                                       InlinePlaceholderBuilder placeholderBuilder, QWidget* widgetParent,
                                       std::function<int()> ordinal)
    : BlockComponent(std::move(node))
    , _editor(editor)
    , _inlineStyler(std::move(inlineStyler))
    , _placeholderBuilder(std::move(placeholderBuilder))
    , _widgetParent(widgetParent)
    , _ordinal(std::move(ordinal))
{
}

TextBlockComponent::~TextBlockComponent()
{
    for (auto& [offset, p] : _placeholders)
        delete p.widget.data();
}

void TextBlockComponent::setNode(const NodePtr& node) { BlockComponent::setNode(node); }

int TextBlockComponent::textLength() const
{
    return static_cast<const TextNode&>(*_node).text().length();
}

qreal TextBlockComponent::markerWidth() const
{
    const int indent = std::max(0, listIndent(*_node));
    if (dynamic_cast<const ListItemNode*>(_node.get()) || dynamic_cast<const TaskNode*>(_node.get()))
        return kIndentUnit * (indent + 1);
    return kIndentUnit * indent;
}

QSizeF TextBlockComponent::performLayout(qreal width)
{
    const auto& stored = static_cast<const TextNode&>(*_node).text();
    const std::optional<AttributedText> shown = _style.displayText ? _style.displayText(*_node, stored) : std::nullopt;
    const AttributedText& text = shown ? *shown : stored;
    const QString& raw = text.toPlainText();
    TextStyle base = _style.textStyle;
    if (auto t = dynamic_cast<const TaskNode*>(_node.get()); t && t->isComplete()) {
        base.strikeOut = true;
        QColor c = base.color.value_or(Qt::black);
        c.setAlphaF(0.5f);
        base.color = c;
    }
    _baseFont = base.toFont(baseApplicationFont());

    // Placeholders keep their offset; their character becomes a no-break space whose
    // advance is widened to the inline view's width.
    std::map<int, Placeholder> placeholders;
    for (const auto& [offset, ph] : text.placeholders()) {
        std::optional<InlinePlaceholderView> view;
        if (_placeholderBuilder)
            view = _placeholderBuilder(ph, _baseFont);
        if (!view)
            view = InlinePlaceholderView{};
        Placeholder entry{*view, nullptr};
        if (auto old = _placeholders.find(offset); old != _placeholders.end() && old->second.widget)
            entry.widget = old->second.widget; // keep a live child across relayouts
        else if (view->createWidget && _widgetParent)
            entry.widget = view->createWidget(_widgetParent);
        placeholders.emplace(offset, entry);
    }
    for (auto& [offset, p] : _placeholders)
        if (p.widget && (!placeholders.count(offset) || placeholders[offset].widget != p.widget))
            delete p.widget.data();
    _placeholders = std::move(placeholders);

    QString display = raw;
    for (auto& ch : display)
        if (ch == QLatin1Char('\n'))
            ch = kLineSeparator;
    for (const auto& [offset, p] : _placeholders)
        if (offset < display.size())
            display[offset] = kNoBreakSpace;

    // Runs of constant attributions.
    std::vector<int> cuts{0, int(display.size())};
    for (const auto& s : text.spans().spans()) {
        cuts.push_back(s.start);
        cuts.push_back(s.end + 1);
    }
    for (const auto& [offset, p] : _placeholders) {
        cuts.push_back(offset);
        cuts.push_back(offset + 1);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    QList<QTextLayout::FormatRange> formats;
    const QFontMetricsF baseMetrics(_baseFont);
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        const int a = std::max(0, cuts[i]);
        const int b = std::min(int(display.size()), cuts[i + 1]);
        if (a >= b)
            continue;
        const AttributionSet attrs = text.getAllAttributionsAt(a);
        TextStyle run = _inlineStyler ? _inlineStyler(attrs, base) : base;
        if (auto p = _placeholders.find(a); p != _placeholders.end()) {
            const QFont f = run.toFont(_baseFont);
            const qreal advance = QFontMetricsF(f).horizontalAdvance(kNoBreakSpace);
            run.letterSpacing = p->second.view.size.width() - advance;
            run.underline = false;
            run.strikeOut = false;
        }
        formats.push_back({a, b - a, run.toCharFormat(_baseFont)});
    }
    decorateFormats(display, formats);

    _layout.clearLayout();
    _layout.setText(display);
    _layout.setFont(_baseFont);
    _layout.setFormats(formats);
    QTextOption option(_style.textAlign);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    _layout.setTextOption(option);
    _layout.setCacheEnabled(true);

    const qreal marker = markerWidth();
    const qreal textWidth = std::max<qreal>(1, width - _style.padding.left() - _style.padding.right() - marker);
    const qreal minLine = base.fontSize.value_or(baseMetrics.height()) * base.lineHeight.value_or(1.2);
    _lineBoxes.clear();
    qreal y = 0;
    _layout.beginLayout();
    for (;;) {
        QTextLine line = _layout.createLine();
        if (!line.isValid())
            break;
        const qreal inset = std::clamp<qreal>(lineInset(line.lineNumber(), y), 0, textWidth - 1);
        line.setLineWidth(textWidth - inset);
        const qreal natural = line.height();
        const qreal box = _style.exactLineHeight && base.lineHeight ? minLine : std::max(natural, minLine);
        line.setPosition(QPointF(inset, y + (box - natural) / 2));
        _lineBoxes.emplace_back(y, box);
        y += box;
    }
    _layout.endLayout();
    _origin = QPointF(_style.padding.left() + marker, _style.padding.top());
    qreal height = std::max(_style.minHeight, _style.padding.top() + y + _style.padding.bottom());
    // On ruled paper a block spans whole lines, so the blocks after it stay on the rules.
    if (_style.exactLineHeight && base.lineHeight && minLine > 0 && height > 0)
        height = std::ceil(height / minLine - 1e-6) * minLine;
    return {width, height};
}

TextNodePosition TextBlockComponent::clampedTextPosition(const NodePosition& p) const
{
    const NodePosition clamped = _node->clampPosition(p);
    const auto* tp = asTextPosition(clamped);
    return tp ? *tp : TextNodePosition{};
}

int TextBlockComponent::offsetOf(const NodePosition& p) const { return clampedTextPosition(p).offset; }

int TextBlockComponent::lineIndexFor(int offset, TextAffinity affinity) const
{
    const int n = _layout.lineCount();
    if (n == 0)
        return -1;
    int index = _layout.lineForTextPosition(offset).lineNumber();
    if (index < 0)
        index = offset <= 0 ? 0 : n - 1;
    // At a wrap, the upstream side of an offset is the end of the line before.
    if (affinity == TextAffinity::upstream && index > 0 && _layout.lineAt(index).textStart() == offset) {
        const QString& t = _layout.text();
        if (offset > 0 && t.at(offset - 1) != kLineSeparator)
            --index;
    }
    return index;
}

int TextBlockComponent::lineIndexAtY(qreal y) const
{
    if (_lineBoxes.empty())
        return -1;
    for (size_t i = 0; i < _lineBoxes.size(); ++i)
        if (y < _lineBoxes[i].first + _lineBoxes[i].second)
            return int(i);
    return int(_lineBoxes.size()) - 1;
}

TextNodePosition TextBlockComponent::positionInLine(int lineIndex, qreal x) const
{
    if (lineIndex < 0)
        return {0};
    const QTextLine line = _layout.lineAt(lineIndex);
    int offset = line.xToCursor(x, QTextLine::CursorBetweenCharacters);
    const int end = line.textStart() + line.textLength();
    const bool last = lineIndex == _layout.lineCount() - 1;
    const QString& t = _layout.text();
    // Never after a line's own break character.
    if (!last && offset >= end && end > line.textStart() && t.at(end - 1) == kLineSeparator)
        offset = end - 1;
    if (!last && offset == end)
        return {offset, TextAffinity::upstream};
    return {offset, TextAffinity::downstream};
}

NodePosition TextBlockComponent::positionAt(QPointF point) const
{
    const QPointF p = point - _origin;
    return positionInLine(lineIndexAtY(p.y()), p.x());
}

QRectF TextBlockComponent::caretRect(const NodePosition& position) const
{
    const TextNodePosition tp = clampedTextPosition(position);
    const int offset = tp.offset;
    const int index = lineIndexFor(offset, tp.affinity);
    if (index < 0)
        return QRectF(_origin, QSizeF(0, _size.height()));
    const QTextLine line = _layout.lineAt(index);
    const qreal x = line.cursorToX(offset);
    return QRectF(_origin.x() + x, _origin.y() + _lineBoxes[size_t(index)].first, 0, _lineBoxes[size_t(index)].second);
}

QList<QRectF> TextBlockComponent::selectionRects(const NodePosition& from, const NodePosition& to) const
{
    int a = offsetOf(from), b = offsetOf(to);
    if (a > b)
        std::swap(a, b);
    QList<QRectF> out;
    if (a == b)
        return out;
    for (int i = 0; i < _layout.lineCount(); ++i) {
        const QTextLine line = _layout.lineAt(i);
        const int ls = line.textStart(), le = line.textStart() + line.textLength();
        const int s = std::max(a, ls), e = std::min(b, le);
        if (s >= e)
            continue;
        qreal x1 = line.cursorToX(s), x2 = line.cursorToX(e);
        if (x1 > x2)
            std::swap(x1, x2);
        if (x2 - x1 < 1)
            x2 = x1 + 4; // a selected line break still shows
        out.push_back(QRectF(_origin.x() + x1, _origin.y() + _lineBoxes[size_t(i)].first, x2 - x1,
                             _lineBoxes[size_t(i)].second));
    }
    return out;
}

std::optional<NodePosition> TextBlockComponent::moveLeft(const NodePosition& p, MoveUnit unit) const
{
    const int offset = offsetOf(p);
    if (offset <= 0)
        return std::nullopt;
    if (unit == MoveUnit::line) {
        const auto start = lineStart(p);
        return start == p ? std::nullopt : std::optional<NodePosition>(start);
    }
    const int next = _layout.previousCursorPosition(
        offset, unit == MoveUnit::word ? QTextLayout::SkipWords : QTextLayout::SkipCharacters);
    return TextNodePosition{std::clamp(next, 0, offset - 1)};
}

std::optional<NodePosition> TextBlockComponent::moveRight(const NodePosition& p, MoveUnit unit) const
{
    const int offset = offsetOf(p);
    const int len = textLength();
    if (offset >= len)
        return std::nullopt;
    if (unit == MoveUnit::line)
        return lineEnd(p);
    int next;
    if (unit == MoveUnit::word) {
        // To the end of the next word, as desktop editors do.
        QTextBoundaryFinder bf(QTextBoundaryFinder::Word, _layout.text());
        bf.setPosition(offset);
        next = offset;
        do {
            next = bf.toNextBoundary();
        } while (next > 0 && next < len && !(bf.boundaryReasons() & QTextBoundaryFinder::EndOfItem));
        if (next < 0)
            next = len;
    } else {
        next = _layout.nextCursorPosition(offset, QTextLayout::SkipCharacters);
    }
    return TextNodePosition{std::clamp(next, offset + 1, len)};
}

std::optional<NodePosition> TextBlockComponent::moveUp(const NodePosition& p, qreal x) const
{
    const TextNodePosition tp = clampedTextPosition(p);
    const int index = lineIndexFor(tp.offset, tp.affinity);
    if (index <= 0)
        return std::nullopt;
    return positionInLine(index - 1, x - _origin.x());
}

std::optional<NodePosition> TextBlockComponent::moveDown(const NodePosition& p, qreal x) const
{
    const TextNodePosition tp = clampedTextPosition(p);
    const int index = lineIndexFor(tp.offset, tp.affinity);
    if (index < 0 || index >= _layout.lineCount() - 1)
        return std::nullopt;
    return positionInLine(index + 1, x - _origin.x());
}

NodePosition TextBlockComponent::positionAtX(qreal x, bool lastLine) const
{
    return positionInLine(lastLine ? _layout.lineCount() - 1 : 0, x - _origin.x());
}

NodePosition TextBlockComponent::lineStart(const NodePosition& p) const
{
    const TextNodePosition tp = clampedTextPosition(p);
    const int index = lineIndexFor(tp.offset, tp.affinity);
    if (index < 0)
        return TextNodePosition{0};
    return TextNodePosition{_layout.lineAt(index).textStart()};
}

NodePosition TextBlockComponent::lineEnd(const NodePosition& p) const
{
    const TextNodePosition tp = clampedTextPosition(p);
    const int index = lineIndexFor(tp.offset, tp.affinity);
    if (index < 0)
        return TextNodePosition{0};
    const QTextLine line = _layout.lineAt(index);
    int end = line.textStart() + line.textLength();
    if (index == _layout.lineCount() - 1)
        return TextNodePosition{end};
    if (end > line.textStart() && _layout.text().at(end - 1) == kLineSeparator)
        return TextNodePosition{end - 1};
    return TextNodePosition{end, TextAffinity::upstream};
}

std::pair<NodePosition, NodePosition> TextBlockComponent::wordAt(const NodePosition& p) const
{
    const QString& t = _layout.text();
    const int len = int(t.size());
    int offset = std::clamp(offsetOf(p), 0, len);
    if (len == 0)
        return {TextNodePosition{0}, TextNodePosition{0}};
    QTextBoundaryFinder bf(QTextBoundaryFinder::Word, t);
    if (offset == len)
        offset = len - 1; // the word before the end
    bf.setPosition(offset);
    int start = bf.isAtBoundary() ? offset : bf.toPreviousBoundary();
    bf.setPosition(offset);
    int end = bf.toNextBoundary();
    if (start < 0)
        start = 0;
    if (end < 0)
        end = len;
    return {TextNodePosition{start}, TextNodePosition{end}};
}

QRectF TextBlockComponent::checkBoxRect() const
{
    if (!dynamic_cast<const TaskNode*>(_node.get()) || _lineBoxes.empty())
        return {};
    const qreal side = 16;
    const qreal x = _origin.x() - kIndentUnit + (kIndentUnit - side) / 2 - 2;
    const qreal y = _origin.y() + _lineBoxes.front().first + (_lineBoxes.front().second - side) / 2;
    return QRectF(x, y, side, side);
}

bool TextBlockComponent::pressAt(QPointF point, Qt::KeyboardModifiers)
{
    const auto* task = dynamic_cast<const TaskNode*>(_node.get());
    if (!task || !_editor || !checkBoxRect().adjusted(-4, -4, 4, 4).contains(point))
        return false;
    _editor->execute(std::make_shared<ChangeTaskCompletionRequest>(task->id(), !task->isComplete()));
    return true;
}

Qt::CursorShape TextBlockComponent::cursorAt(QPointF point) const
{
    if (!checkBoxRect().isEmpty() && checkBoxRect().adjusted(-4, -4, 4, 4).contains(point))
        return Qt::PointingHandCursor;
    return Qt::IBeamCursor;
}

QRectF TextBlockComponent::placeholderRect(int offset) const
{
    const int index = lineIndexFor(offset, TextAffinity::downstream);
    if (index < 0)
        return {};
    const auto it = _placeholders.find(offset);
    const QSizeF size = it != _placeholders.end() ? it->second.view.size : QSizeF(16, 16);
    const QTextLine line = _layout.lineAt(index);
    const qreal x = line.cursorToX(offset);
    const auto& box = _lineBoxes[size_t(index)];
    const qreal y = box.first + std::max<qreal>(0, (box.second - size.height()) / 2);
    return QRectF(_origin.x() + x, _origin.y() + y, size.width(), std::min(size.height(), box.second));
}

QList<QPair<QWidget*, QRectF>> TextBlockComponent::childWidgets() const
{
    QList<QPair<QWidget*, QRectF>> out;
    for (const auto& [offset, p] : _placeholders)
        if (p.widget)
            out.push_back({p.widget.data(), placeholderRect(offset)});
    return out;
}

void TextBlockComponent::paintMarker(QPainter& painter) const
{
    if (_lineBoxes.empty())
        return;
    const auto& first = _lineBoxes.front();
    const QColor ink = _style.textStyle.color.value_or(Qt::black);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (auto l = dynamic_cast<const ListItemNode*>(_node.get())) {
        const QRectF slot(_origin.x() - kIndentUnit, _origin.y() + first.first, kIndentUnit - 6, first.second);
        if (l->type() == ListItemType::unordered) {
            const qreal r = std::max<qreal>(2.5, _baseFont.pixelSize() * 0.16);
            const QPointF c(slot.right() - r - 4, slot.center().y());
            painter.setPen(QPen(ink, 1.4));
            painter.setBrush(l->indent() % 3 == 1 ? QBrush(Qt::NoBrush) : QBrush(ink));
            if (l->indent() % 3 == 2)
                painter.drawRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
            else
                painter.drawEllipse(c, r, r);
        } else {
            painter.setFont(_baseFont);
            painter.setPen(ink);
            const int n = _ordinal ? _ordinal() : 1;
            painter.drawText(slot, Qt::AlignRight | Qt::AlignVCenter, QString::number(n) + QLatin1Char('.'));
        }
    } else if (auto t = dynamic_cast<const TaskNode*>(_node.get())) {
        const QRectF box = checkBoxRect();
        QColor frame = _style.textStyle.color.value_or(Qt::black);
        painter.setPen(QPen(frame, 1.5));
        painter.setBrush(t->isComplete() ? QBrush(frame) : QBrush(Qt::NoBrush));
        painter.drawRoundedRect(box, 3, 3);
        if (t->isComplete()) {
            painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPainterPath tick;
            tick.moveTo(box.left() + 3.5, box.center().y());
            tick.lineTo(box.left() + 7, box.bottom() - 4);
            tick.lineTo(box.right() - 3.5, box.top() + 4);
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(tick);
        }
    }
    painter.restore();
}

void TextBlockComponent::paint(QPainter& painter, const ComponentPaintContext& context) const
{
    const QRectF box(QPointF(0, 0), _size);
    if (_style.backgroundColor) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(*_style.backgroundColor);
        painter.drawRoundedRect(box.adjusted(_style.padding.left() > 16 ? 16 : 0, 4, _style.padding.right() > 16 ? -16 : 0, -4),
                                _style.borderRadius, _style.borderRadius);
        painter.restore();
    }
    if (_style.bottomBorderColor && _style.bottomBorderWidth > 0)
        painter.fillRect(QRectF(0, box.bottom() - _style.bottomBorderWidth, box.width(), _style.bottomBorderWidth),
                         *_style.bottomBorderColor);

    if (context.selection) {
        const QColor sel = _style.selectionColor.value_or(context.selectionColor);
        for (const QRectF& r : selectionRects(context.selection->first, context.selection->second))
            painter.fillRect(r, sel);
        if (context.selectionContinuesAfter) {
            const QRectF end = caretRect(context.selection->second);
            painter.fillRect(QRectF(end.left(), end.top(), 6, end.height()), sel);
        }
    }
    paintMarker(painter);
    _layout.draw(&painter, _origin);

    for (const auto& [offset, p] : _placeholders)
        if (!p.widget && p.view.paint) {
            painter.save();
            p.view.paint(painter, placeholderRect(offset));
            painter.restore();
        }

    if (context.composingRange && context.composingRange->first < context.composingRange->second) {
        painter.save();
        painter.setPen(QPen(_style.textStyle.color.value_or(Qt::black), 1, Qt::DashLine));
        for (const QRectF& r : selectionRects(TextNodePosition{context.composingRange->first},
                                              TextNodePosition{context.composingRange->second}))
            painter.drawLine(QPointF(r.left(), r.bottom() - 2), QPointF(r.right(), r.bottom() - 2));
        painter.restore();
    }
}

} // namespace zn
