#include "widgets/rich_doc_editor/document_view.h"

#include "core/editor/default_edit_commands.h"
#include "core/editor_pane/ime_corruption_tick.h"
#include "utils/log_categories.h"
#include "widgets/rich_doc_editor/block_components.h"
#include "widgets/rich_doc_editor/blocks/block_kind.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethod>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QtDebug>

namespace zn {

namespace {

constexpr qreal kLayoutMargin = 400; // pixels laid out above and below the viewport

bool isTextNodePtr(const NodePtr& n) { return dynamic_cast<const TextNode*>(n.get()) != nullptr; }

// Link-like attributions do not carry over to the next typed character.
bool carriesOver(const Attribution& a)
{
    const QString id = a.id();
    return id != QLatin1String("link") && id != QLatin1String("WikiLink") && id != QLatin1String("WikiSyntax");
}

} // namespace

DocumentView::DocumentView(Editor& editor, QWidget* parent)
    : QAbstractScrollArea(parent), _editor(editor), _stylesheet(defaultStylesheet()), _imeClient(editor)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(24);

    _defaultBuilders = defaultComponentBuilders();
    _standardActions = standardKeyboardActions(*this);
    _overlays = std::make_unique<OverlayLayer>(*this);

    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    _blinkTimer.setInterval(flash > 0 ? flash / 2 : 530);
    connect(&_blinkTimer, &QTimer::timeout, this, [this] {
        _blinkOn = !_blinkOn;
        updateCaret();
    });
    _autoScrollTimer.setInterval(16);
    connect(&_autoScrollTimer, &QTimer::timeout, this, [this] { onAutoScroll(); });
    _focusConnection = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        const bool embedded = now && now != this && viewport()->isAncestorOf(now);
        if (embedded != _embeddedFocus) {
            _embeddedFocus = embedded;
            updateCaret();
            Q_EMIT embeddedFocusChanged(embedded);
        }
    });

    _docListener = document().addListener([this](const DocumentChangeLog& log) { onDocumentChanged(log); });
    _selectionListener = composer().addSelectionListener([this] { onSelectionChanged(); });
    rebuildBlocks();
}

DocumentView::~DocumentView()
{
    // ~QWidget moves the focus away and the application announces it; by then this is no
    // longer a DocumentView, so nothing may call back into it from here on.
    disconnect(_focusConnection);
    _blinkTimer.stop();
    _autoScrollTimer.stop();
    document().removeListener(_docListener);
    composer().removeSelectionListener(_selectionListener);
    _blocks.clear(); // components delete their widgets while the viewport still exists
}

// --- Configuration ------------------------------------------------------------------

void DocumentView::setStylesheet(Stylesheet stylesheet)
{
    _stylesheet = std::move(stylesheet);
    rebuildBlocks();
}

void DocumentView::setComponentBuilders(std::vector<std::shared_ptr<ComponentBuilder>> builders)
{
    _programBuilders = std::move(builders);
    rebuildBlocks();
}

void DocumentView::setInlinePlaceholderBuilder(InlinePlaceholderBuilder builder)
{
    _placeholderBuilder = std::move(builder);
    _defaultBuilders = defaultComponentBuilders(_placeholderBuilder);
    rebuildBlocks();
}

void DocumentView::setKeyboardActions(std::vector<KeyboardAction> actions) { _keyboardActions = std::move(actions); }

void DocumentView::addLayer(std::shared_ptr<DocumentLayer> layer)
{
    _layers.push_back(std::move(layer));
    viewport()->update();
}

void DocumentView::removeLayer(const std::shared_ptr<DocumentLayer>& layer)
{
    std::erase(_layers, layer);
    viewport()->update();
}

void DocumentView::addUnderlay(std::shared_ptr<DocumentLayer> layer)
{
    _underlays.push_back(std::move(layer));
    viewport()->update();
}

void DocumentView::removeUnderlay(const std::shared_ptr<DocumentLayer>& layer)
{
    std::erase(_underlays, layer);
    viewport()->update();
}

void DocumentView::setBuiltInCaretEnabled(bool enabled)
{
    _builtInCaret = enabled;
    updateCaret();
}

void DocumentView::setCaretSuppressed(bool suppressed)
{
    if (_caretSuppressed == suppressed)
        return;
    _caretSuppressed = suppressed;
    updateCaret();
    Q_EMIT caretSuppressedChanged(suppressed);
}

bool DocumentView::isCaretShown() const
{
    return _builtInCaret && hasFocus() && !_caretSuppressed && !_embeddedFocus && composer().selection().has_value();
}

// --- Blocks and layout -------------------------------------------------------------

void DocumentView::rebuildBlocks()
{
    for (auto& b : _blocks)
        b.component.reset();
    _blocks.clear();
    _widgetBlocks.clear();
    _blocks.reserve(size_t(document().nodeCount()));
    for (const auto& n : document().nodes()) {
        Block b;
        b.node = n;
        b.height = estimateHeight(n);
        _blocks.push_back(std::move(b));
    }
    _topsValidUpTo = 0;
    _ordinalsValid = false;
    prepareViewport();
    viewport()->update();
}

qreal DocumentView::availableWidth() const
{
    const qreal w = viewport()->width() - _stylesheet.documentPadding.left() - _stylesheet.documentPadding.right();
    return std::max<qreal>(40, w);
}

qreal DocumentView::blockWidth(int index) const
{
    const auto& b = _blocks[size_t(index)];
    const qreal maxWidth = b.component ? b.component->style().maxWidth : 640;
    return std::min(availableWidth(), maxWidth);
}

qreal DocumentView::blockX(int index) const
{
    return _stylesheet.documentPadding.left() + (availableWidth() - blockWidth(index)) / 2;
}

qreal DocumentView::estimateHeight(const NodePtr& node) const
{
    if (const auto* t = dynamic_cast<const TextNode*>(node.get())) {
        const qreal charsPerLine = std::max<qreal>(10, std::min<qreal>(availableWidth(), 640) / 9.5);
        const int lines = 1 + int(t->text().length() / charsPerLine) + int(t->text().toPlainText().count(QLatin1Char('\n')));
        return 24 + lines * 25.0;
    }
    return 64;
}

void DocumentView::ensureTops() const
{
    const size_t n = _blocks.size();
    if (_tops.size() != n + 1) {
        _tops.resize(n + 1);
        _topsValidUpTo = 0;
    }
    _tops[0] = _stylesheet.documentPadding.top();
    for (size_t i = size_t(std::max(0, _topsValidUpTo)); i < n; ++i)
        _tops[i + 1] = _tops[i] + _blocks[i].height;
    _topsValidUpTo = int(n);
}

qreal DocumentView::blockTop(int index) const
{
    ensureTops();
    return _tops[size_t(index)];
}

qreal DocumentView::documentHeight() const
{
    ensureTops();
    return _tops.back() + _stylesheet.documentPadding.bottom();
}

int DocumentView::blockIndexAtY(qreal y) const
{
    if (_blocks.empty())
        return -1;
    ensureTops();
    // The last block whose top is at or above y.
    auto it = std::upper_bound(_tops.begin(), _tops.end() - 1, y);
    const int index = int(it - _tops.begin()) - 1;
    return std::clamp(index, 0, int(_blocks.size()) - 1);
}

BlockComponent* DocumentView::ensureLaidOut(int index)
{
    if (index < 0 || index >= int(_blocks.size()))
        return nullptr;
    Block& b = _blocks[size_t(index)];
    if (!b.component) {
        ComponentContext context{*this, _editor, _stylesheet, viewport(),
                                 [this](const QString& id) { return listOrdinal(id); }};
        for (const auto* list : {&_programBuilders, &_defaultBuilders}) {
            for (const auto& builder : *list) {
                if ((b.component = builder->create(context, b.node)))
                    break;
            }
            if (b.component)
                break;
        }
        if (!b.component) // unreachable: the fallback builder takes every node
            b.component = std::make_unique<AtomicBlockComponent>(b.node, 40, nullptr);
        b.styleDirty = true;
        if (b.component->hostedWidget() || !b.component->childWidgets().isEmpty())
            _widgetBlocks.insert(b.node->id());
    }
    if (b.styleDirty) {
        const StyleContext sc{document(), *b.node, index, blockTypeName(*b.node)};
        b.component->setStyle(_stylesheet.resolve(sc));
        b.styleDirty = false;
    }
    const qreal width = blockWidth(index);
    if (b.component->needsLayout(width)) {
        b.component->layout(width);
        if (b.component->hostedWidget() || !b.component->childWidgets().isEmpty())
            _widgetBlocks.insert(b.node->id());
    }
    const qreal h = b.component->size().height();
    if (!b.measured || h != b.height) {
        b.height = h;
        b.measured = true;
        _topsValidUpTo = std::min(_topsValidUpTo, index);
    }
    return b.component.get();
}

void DocumentView::updateScrollRange()
{
    const int maxScroll = std::max(0, int(std::ceil(documentHeight())) - viewport()->height());
    _adjustingScroll = true;
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, maxScroll);
    _adjustingScroll = false;
}

void DocumentView::prepareViewport()
{
    if (_blocks.empty()) {
        updateScrollRange();
        syncChildWidgets();
        return;
    }
    if (viewport()->width() != _lastWidth) {
        // A new width: every measured height is only an estimate until laid out again.
        _lastWidth = viewport()->width();
        for (auto& b : _blocks)
            if (!b.measured)
                b.height = estimateHeight(b.node);
        _topsValidUpTo = 0;
    }
    int y = scrollOffset();
    const int h = viewport()->height();
    const int anchor = blockIndexAtY(y);
    const qreal anchorDelta = blockTop(anchor) - y;
    for (int round = 0; round < 4; ++round) {
        const int first = blockIndexAtY(y - kLayoutMargin);
        for (int i = first; i < int(_blocks.size()); ++i) {
            if (blockTop(i) > y + h + kLayoutMargin)
                break;
            ensureLaidOut(i);
        }
        // Keep the block at the top of the view where it was on screen.
        const int wanted = std::max(0, int(std::lround(blockTop(anchor) - anchorDelta)));
        if (wanted == y)
            break;
        y = wanted;
    }
    updateScrollRange();
    if (y != scrollOffset()) {
        _adjustingScroll = true;
        verticalScrollBar()->setValue(y);
        _adjustingScroll = false;
    }
    syncChildWidgets();
    _overlays->reposition();
}

void DocumentView::syncChildWidgets()
{
    const QRectF visible(0, scrollOffset(), viewport()->width(), viewport()->height());
    for (auto it = _widgetBlocks.begin(); it != _widgetBlocks.end();) {
        const int index = document().indexOf(*it);
        if (index < 0 || index >= int(_blocks.size()) || !_blocks[size_t(index)].component) {
            it = _widgetBlocks.erase(it);
            continue;
        }
        auto* c = _blocks[size_t(index)].component.get();
        const QPointF origin(blockX(index), blockTop(index));
        const QRectF box(origin, c->size());
        const bool inView = box.intersects(visible) && _blocks[size_t(index)].measured;
        if (QWidget* w = c->hostedWidget()) {
            const QRectF content = static_cast<AtomicBlockComponent*>(c)->contentRect().translated(origin);
            if (inView) {
                w->setGeometry(documentToViewport(content).toAlignedRect());
                w->show();
            } else if (w->isVisible() && !w->isAncestorOf(QApplication::focusWidget())) {
                w->hide();
            }
        }
        for (const auto& [w, r] : c->childWidgets()) {
            if (inView) {
                w->setGeometry(documentToViewport(r.translated(origin)).toAlignedRect());
                w->show();
            } else {
                w->hide();
            }
        }
        ++it;
    }
}

void DocumentView::refreshListOrdinals()
{
    _ordinalsValid = false;
    viewport()->update();
}

int DocumentView::listOrdinal(const QString& nodeId)
{
    if (!_ordinalsValid) {
        const auto& nodes = document().nodes();
        _ordinals.assign(size_t(nodes.size()), 0);
        std::vector<int> counters; // per indent level
        for (int i = 0; i < nodes.size(); ++i) {
            const auto* l = dynamic_cast<const ListItemNode*>(nodes[i].get());
            if (!l) {
                counters.clear();
                continue;
            }
            const size_t level = size_t(std::max(0, l->indent()));
            counters.resize(level + 1, 0);
            if (l->type() == ListItemType::ordered) {
                // A run may start at a number of the user's choosing, kept by its first item.
                if (counters[level] == 0)
                    if (const auto start = document().registries().listStartNumber(l->id()))
                        counters[level] = *start - 1;
                _ordinals[size_t(i)] = ++counters[level];
            }
            else
                counters[level] = 0;
        }
        _ordinalsValid = true;
    }
    const int i = document().indexOf(nodeId);
    return i >= 0 && i < int(_ordinals.size()) ? std::max(1, _ordinals[size_t(i)]) : 1;
}

void DocumentView::onDocumentChanged(const DocumentChangeLog& log)
{
    std::set<QString> touched;
    bool structural = false;
    auto styleAround = [&](int index) {
        for (int i = index - 1; i <= index + 1; ++i)
            if (i >= 0 && i < int(_blocks.size()))
                _blocks[size_t(i)].styleDirty = true;
    };
    int lowest = int(_blocks.size());
    for (const auto& change : log.changes) {
        std::visit(
            [&](const auto& c) {
                using T = std::decay_t<decltype(c)>;
                if constexpr (std::is_same_v<T, NodeInsertedEvent>) {
                    Block b;
                    b.node = document().nodeById(c.nodeId);
                    const int at = std::clamp(c.index, 0, int(_blocks.size()));
                    b.height = b.node ? estimateHeight(b.node) : 40;
                    _blocks.insert(_blocks.begin() + at, std::move(b));
                    touched.insert(c.nodeId);
                    structural = true;
                    lowest = std::min(lowest, at);
                    styleAround(at);
                } else if constexpr (std::is_same_v<T, NodeRemovedEvent>) {
                    if (c.index >= 0 && c.index < int(_blocks.size())) {
                        _blocks.erase(_blocks.begin() + c.index);
                        _widgetBlocks.erase(c.nodeId);
                        lowest = std::min(lowest, c.index);
                        styleAround(c.index);
                    }
                    touched.erase(c.nodeId);
                    structural = true;
                } else if constexpr (std::is_same_v<T, NodeMovedEvent>) {
                    if (c.fromIndex >= 0 && c.fromIndex < int(_blocks.size())) {
                        Block b = std::move(_blocks[size_t(c.fromIndex)]);
                        _blocks.erase(_blocks.begin() + c.fromIndex);
                        const int to = std::clamp(c.toIndex, 0, int(_blocks.size()));
                        _blocks.insert(_blocks.begin() + to, std::move(b));
                        lowest = std::min({lowest, c.fromIndex, to});
                        styleAround(c.fromIndex);
                        styleAround(to);
                    }
                    structural = true;
                } else if constexpr (std::is_same_v<T, NodeReplacedEvent>) {
                    if (c.index >= 0 && c.index < int(_blocks.size())) {
                        _widgetBlocks.erase(c.oldNodeId);
                        auto& b = _blocks[size_t(c.index)];
                        b.component.reset();
                        b.measured = false;
                        styleAround(c.index);
                    }
                    touched.insert(c.newNodeId);
                    structural = true;
                } else {
                    touched.insert(changedNodeId(change));
                }
            },
            change);
    }
    if (int(_blocks.size()) != document().nodeCount()) {
        qCWarning(lcEditor) << "layout out of step with the document; rebuilding";
        rebuildBlocks();
        return;
    }
    for (const auto& id : touched) {
        const int i = document().indexOf(id);
        if (i < 0)
            continue;
        Block& b = _blocks[size_t(i)];
        const NodePtr& node = document().nodeAt(i);
        if (dynamic_cast<const ListItemNode*>(node.get()) || dynamic_cast<const ListItemNode*>(b.node.get()))
            _ordinalsValid = false;
        const bool kindChanged = b.component && b.node && node && [&] {
            return !sameBlockKind(*b.component->node(), *node);
        }();
        if (kindChanged) {
            b.component.reset();
            _widgetBlocks.erase(id);
        }
        if (b.node && node && blockTypeName(*b.node) != blockTypeName(*node))
            styleAround(i);
        b.node = node;
        if (b.component) {
            b.component->setNode(node);
            b.styleDirty = true;
        }
        lowest = std::min(lowest, i);
    }
    if (structural) {
        _ordinalsValid = false;
        if (!_blocks.empty())
            _blocks.back().styleDirty = true;
        if (_blocks.size() > 1)
            _blocks[_blocks.size() - 2].styleDirty = true;
    }
    _topsValidUpTo = std::min(_topsValidUpTo, lowest);
    _overlays->mapThrough(log, document());
    prepareViewport();
    viewport()->update();
    Q_EMIT viewportChanged();
}

// --- Geometry -----------------------------------------------------------------------

int DocumentView::scrollOffset() const { return verticalScrollBar()->value(); }

void DocumentView::setScrollOffset(int offset)
{
    updateScrollRange();
    verticalScrollBar()->setValue(offset);
}

std::optional<DocumentPosition> DocumentView::positionAt(QPointF p)
{
    const int index = blockIndexAtY(p.y());
    BlockComponent* c = ensureLaidOut(index);
    if (!c)
        return std::nullopt;
    const QPointF local = p - QPointF(blockX(index), blockTop(index));
    return DocumentPosition{_blocks[size_t(index)].node->id(), c->positionAt(local)};
}

std::optional<QRectF> DocumentView::rectForPosition(const DocumentPosition& position)
{
    const int index = document().indexOf(position.nodeId);
    BlockComponent* c = ensureLaidOut(index);
    if (!c)
        return std::nullopt;
    return c->caretRect(position.nodePosition).translated(blockX(index), blockTop(index));
}

QList<QRectF> DocumentView::selectionRects(const DocumentSelection& selection)
{
    QList<QRectF> out;
    const DocumentRange range = selection.normalize(document());
    const int a = document().indexOf(range.start.nodeId), b = document().indexOf(range.end.nodeId);
    if (a < 0 || b < 0)
        return out;
    for (int i = a; i <= b; ++i) {
        BlockComponent* c = ensureLaidOut(i);
        const NodePtr& n = _blocks[size_t(i)].node;
        const NodePosition from = i == a ? range.start.nodePosition : n->beginningPosition();
        const NodePosition to = i == b ? range.end.nodePosition : n->endPosition();
        for (const QRectF& r : c->selectionRects(from, to))
            out.push_back(r.translated(blockX(i), blockTop(i)));
    }
    return out;
}

std::optional<QRectF> DocumentView::nodeRect(const QString& nodeId)
{
    const int index = document().indexOf(nodeId);
    BlockComponent* c = ensureLaidOut(index);
    if (!c)
        return std::nullopt;
    return QRectF(QPointF(blockX(index), blockTop(index)), c->size());
}

BlockComponent* DocumentView::component(const QString& nodeId) { return ensureLaidOut(document().indexOf(nodeId)); }

void DocumentView::relayoutNode(const QString& nodeId)
{
    const int index = document().indexOf(nodeId);
    if (index < 0 || size_t(index) >= _blocks.size() || !_blocks[size_t(index)].component)
        return;
    _blocks[size_t(index)].component->markDirty();
    ensureLaidOut(index);
    prepareViewport();
    viewport()->update();
}

QString DocumentView::nodeIdAtY(qreal y)
{
    const int index = blockIndexAtY(y);
    return index < 0 ? QString() : _blocks[size_t(index)].node->id();
}

void DocumentView::ensurePositionVisible(const DocumentPosition& position, int margin)
{
    auto rect = rectForPosition(position);
    if (!rect)
        return;
    prepareViewport(); // heights near the target are real now
    rect = rectForPosition(position);
    const int top = scrollOffset();
    const int h = viewport()->height();
    int target = top;
    if (rect->top() - margin < top)
        target = int(rect->top()) - margin;
    else if (rect->bottom() + margin > top + h)
        target = int(std::ceil(rect->bottom())) + margin - h;
    if (target != top) {
        updateScrollRange();
        verticalScrollBar()->setValue(std::max(0, target));
    }
}

// --- Painting -----------------------------------------------------------------------

void DocumentView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().color(QPalette::Base));
    if (_blocks.empty())
        return;
    const int top = scrollOffset();
    const QRectF visible(0, top, viewport()->width(), viewport()->height());
    if (!_underlays.empty()) {
        painter.save();
        painter.translate(0, -top);
        for (const auto& layer : _underlays)
            layer->paint(painter, *this, visible);
        painter.restore();
    }
    const QRectF exposed = QRectF(event->rect()).translated(0, top);

    std::optional<DocumentRange> range;
    int selA = -1, selB = -1;
    if (const auto& sel = composer().selection(); sel && !sel->isCollapsed()) {
        range = sel->normalize(document());
        selA = document().indexOf(range->start.nodeId);
        selB = document().indexOf(range->end.nodeId);
    }
    const auto& region = composer().composingRegion();

    for (int i = blockIndexAtY(exposed.top()); i >= 0 && i < int(_blocks.size()); ++i) {
        if (blockTop(i) > exposed.bottom())
            break;
        BlockComponent* c = ensureLaidOut(i);
        const QPointF origin(blockX(i), blockTop(i));
        ComponentPaintContext pc;
        pc.selectionColor = _stylesheet.selectionColor;
        pc.exposed = exposed.translated(-origin);
        const NodePtr& node = _blocks[size_t(i)].node;
        if (range && selA >= 0 && selB >= 0 && i >= selA && i <= selB) {
            pc.selection = std::make_pair(i == selA ? range->start.nodePosition : node->beginningPosition(),
                                          i == selB ? range->end.nodePosition : node->endPosition());
            pc.selectionContinuesAfter = i < selB;
        }
        if (region && region->start.nodeId == node->id() && region->end.nodeId == node->id())
            pc.composingRange = std::make_pair(region->start.textOffset(), region->end.textOffset());
        painter.save();
        painter.translate(origin - QPointF(0, top));
        c->paint(painter, pc);
        painter.restore();
    }

    if (!_layers.empty()) {
        painter.save();
        painter.translate(0, -top);
        for (const auto& layer : _layers)
            layer->paint(painter, *this, visible);
        painter.restore();
    }

    if (_blinkOn && isCaretShown()) {
        if (auto r = caretViewportRect()) {
            QColor color = _stylesheet.caretColor;
            const int index = document().indexOf(composer().selection()->extent.nodeId);
            if (index >= 0 && _blocks[size_t(index)].component && _blocks[size_t(index)].component->style().caretColor)
                color = *_blocks[size_t(index)].component->style().caretColor;
            painter.fillRect(*r, color);
            _lastCaretRect = *r;
        }
    }
}

std::optional<QRectF> DocumentView::caretViewportRect()
{
    const auto& sel = composer().selection();
    if (!sel)
        return std::nullopt;
    auto r = rectForPosition(sel->extent);
    if (!r)
        return std::nullopt;
    const qreal w = _stylesheet.caretWidth;
    QRectF caret(r->left() - w / 2, r->top(), w, r->height());
    caret.moveLeft(std::clamp(caret.left(), 0.0, viewport()->width() - w));
    return documentToViewport(caret);
}

void DocumentView::updateCaret()
{
    QRectF r = _lastCaretRect;
    if (auto now = caretViewportRect())
        r = r.isNull() ? *now : r.united(*now);
    if (!r.isNull())
        viewport()->update(r.toAlignedRect().adjusted(-2, -2, 2, 2));
}

void DocumentView::restartCaretBlink()
{
    _blinkOn = true;
    if (hasFocus())
        _blinkTimer.start();
    else
        _blinkTimer.stop();
}

void DocumentView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    prepareViewport();
    viewport()->update();
    Q_EMIT viewportChanged();
}

void DocumentView::scrollContentsBy(int, int)
{
    if (_adjustingScroll)
        return;
    prepareViewport();
    viewport()->update();
    Q_EMIT viewportChanged();
}

// --- Selection ----------------------------------------------------------------------

void DocumentView::setSelection(const std::optional<DocumentSelection>& selection)
{
    _editor.execute(std::make_shared<ChangeSelectionRequest>(selection, SelectionReason::userInteraction));
}

void DocumentView::onSelectionChanged()
{
    if (!_verticalMove)
        _preferredX.reset();
    restartCaretBlink();
    updateTypingStyles();
    const auto& sel = composer().selection();
    if (sel && composer().latestSelectionChangeReason() == SelectionReason::userInteraction
        && document().contains(sel->extent.nodeId) && _dragMode == DragMode::none)
        ensurePositionVisible(sel->extent);
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
    _overlays->reposition();
    viewport()->update();
}

void DocumentView::updateTypingStyles()
{
    if (!_typingStylesFollowCaret)
        return;
    const auto& sel = composer().selection();
    if (!sel || !sel->isCollapsed() || composer().composingRegion())
        return;
    auto node = document().nodeAs<TextNode>(sel->extent.nodeId);
    if (!node)
        return;
    const int offset = sel->extent.textOffset();
    auto& prefs = composer().preferences();
    prefs.clearStyles();
    if (offset <= 0)
        return;
    for (const auto& a : node->text().getAllAttributionsAt(offset - 1))
        if (carriesOver(*a))
            prefs.addStyle(a);
}

std::optional<DocumentPosition> DocumentView::movedPosition(const DocumentPosition& from, MoveDirection direction,
                                                            MoveUnit unit)
{
    auto& doc = document();
    if (doc.isEmpty())
        return std::nullopt;
    if (direction == MoveDirection::documentStart)
        return DocumentPosition{doc.firstNode()->id(), doc.firstNode()->beginningPosition()};
    if (direction == MoveDirection::documentEnd)
        return DocumentPosition{doc.lastNode()->id(), doc.lastNode()->endPosition()};
    const int index = doc.indexOf(from.nodeId);
    BlockComponent* c = ensureLaidOut(index);
    if (!c)
        return std::nullopt;
    const NodePosition np = c->node()->clampPosition(from.nodePosition);
    const QString id = from.nodeId;
    switch (direction) {
    case MoveDirection::left:
        if (auto p = c->moveLeft(np, unit))
            return DocumentPosition{id, *p};
        if (index > 0)
            return DocumentPosition{doc.nodeAt(index - 1)->id(), doc.nodeAt(index - 1)->endPosition()};
        return std::nullopt;
    case MoveDirection::right:
        if (auto p = c->moveRight(np, unit))
            return DocumentPosition{id, *p};
        if (index + 1 < doc.nodeCount())
            return DocumentPosition{doc.nodeAt(index + 1)->id(), doc.nodeAt(index + 1)->beginningPosition()};
        return std::nullopt;
    case MoveDirection::lineStart:
        return DocumentPosition{id, c->lineStart(np)};
    case MoveDirection::lineEnd:
        return DocumentPosition{id, c->lineEnd(np)};
    case MoveDirection::up:
    case MoveDirection::down: {
        const qreal x = _preferredX.value_or(c->caretRect(np).left() + blockX(index));
        const bool up = direction == MoveDirection::up;
        if (auto p = up ? c->moveUp(np, x - blockX(index)) : c->moveDown(np, x - blockX(index)))
            return DocumentPosition{id, *p};
        const int next = up ? index - 1 : index + 1;
        if (next < 0)
            return DocumentPosition{id, c->node()->beginningPosition()};
        if (next >= doc.nodeCount())
            return DocumentPosition{id, c->node()->endPosition()};
        BlockComponent* n = ensureLaidOut(next);
        return DocumentPosition{doc.nodeAt(next)->id(), n->positionAtX(x - blockX(next), up)};
    }
    case MoveDirection::pageUp:
    case MoveDirection::pageDown: {
        const auto rect = rectForPosition(DocumentPosition{id, np});
        if (!rect)
            return std::nullopt;
        const qreal x = _preferredX.value_or(rect->left());
        const qreal dy = viewport()->height() * (direction == MoveDirection::pageUp ? -1 : 1);
        const qreal y = std::clamp(rect->center().y() + dy, 0.0, documentHeight());
        return positionAt(QPointF(x, y));
    }
    default:
        return std::nullopt;
    }
}

bool DocumentView::moveCaret(MoveDirection direction, MoveUnit unit, bool extend)
{
    const auto& sel = composer().selection();
    if (!sel)
        return false;
    commitComposition();
    const bool vertical = direction == MoveDirection::up || direction == MoveDirection::down
        || direction == MoveDirection::pageUp || direction == MoveDirection::pageDown;
    if (vertical && !_preferredX) {
        if (auto r = rectForPosition(sel->extent))
            _preferredX = r->left();
    }
    std::optional<DocumentPosition> target;
    if (!extend && !sel->isCollapsed() && (direction == MoveDirection::left || direction == MoveDirection::right)) {
        // An arrow collapses a selection to its side.
        const auto range = sel->normalize(document());
        target = direction == MoveDirection::left ? range.start : range.end;
    } else {
        target = movedPosition(sel->extent, direction, unit);
    }
    if (!target)
        return false;
    const auto pageScroll = direction == MoveDirection::pageUp ? -viewport()->height()
        : direction == MoveDirection::pageDown                 ? viewport()->height()
                                                               : 0;
    _verticalMove = vertical;
    setSelection(extend ? DocumentSelection{sel->base, *target} : DocumentSelection::collapsed(*target));
    _verticalMove = false;
    if (pageScroll)
        verticalScrollBar()->setValue(scrollOffset() + pageScroll);
    return true;
}

void DocumentView::selectAll()
{
    if (document().isEmpty())
        return;
    setSelection(DocumentSelection{DocumentPosition{document().firstNode()->id(), document().firstNode()->beginningPosition()},
                                   DocumentPosition{document().lastNode()->id(), document().lastNode()->endPosition()}});
}

QString DocumentView::selectedText()
{
    const auto& sel = composer().selection();
    if (!sel || sel->isCollapsed())
        return {};
    const auto range = sel->normalize(document());
    QStringList parts;
    for (const auto& node : document().getNodesInside(range.start, range.end)) {
        const NodePosition from = node->id() == range.start.nodeId ? range.start.nodePosition : node->beginningPosition();
        const NodePosition to = node->id() == range.end.nodeId ? range.end.nodePosition : node->endPosition();
        parts << node->copyContent(from, to);
    }
    return parts.join(QLatin1Char('\n'));
}

void DocumentView::copySelection()
{
    const QString text = selectedText();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void DocumentView::cutSelection()
{
    const auto& sel = composer().selection();
    if (!sel || sel->isCollapsed())
        return;
    copySelection();
    deleteBackward();
}

void DocumentView::paste()
{
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty() || !composer().selection())
        return;
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    _imeClient.insertAtCaret(normalized);
}

bool DocumentView::deleteBackward(MoveUnit unit)
{
    const auto sel = composer().selection();
    if (!sel)
        return false;
    commitComposition();
    auto& doc = document();
    if (!sel->isCollapsed()) {
        const auto range = sel->normalize(doc);
        return _editor.execute(std::make_shared<DeleteContentRequest>(range));
    }
    const DocumentPosition caret = sel->extent;
    const int index = doc.indexOf(caret.nodeId);
    if (index < 0)
        return false;
    const NodePtr node = doc.nodeAt(index);
    if (isTextNodePtr(node)) {
        const int offset = std::get<TextNodePosition>(node->clampPosition(caret.nodePosition)).offset;
        if (offset > 0) {
            const auto from = movedPosition(caret, MoveDirection::left, unit);
            if (!from || from->nodeId != caret.nodeId)
                return false;
            return _editor.execute(std::make_shared<DeleteContentRequest>(DocumentRange{*from, caret}));
        }
        // At the start of a list item or task: it becomes a paragraph first.
        if (auto l = doc.nodeAs<ListItemNode>(node->id()))
            return _editor.execute(std::make_shared<ReplaceNodeRequest>(
                node->id(), std::make_shared<ParagraphNode>(node->id(), l->text(), l->metadata())));
        if (auto t = doc.nodeAs<TaskNode>(node->id()))
            return _editor.execute(std::make_shared<ReplaceNodeRequest>(
                node->id(), std::make_shared<ParagraphNode>(node->id(), t->text(), t->metadata())));
        if (index == 0)
            return false;
        const NodePtr prev = doc.nodeAt(index - 1);
        if (isTextNodePtr(prev))
            return _editor.execute(std::make_shared<DeleteContentRequest>(
                DocumentRange{DocumentPosition{prev->id(), prev->endPosition()}, caret}));
        return _editor.execute({std::make_shared<DeleteNodeRequest>(prev->id()),
                                std::make_shared<ChangeSelectionRequest>(DocumentSelection::collapsed(caret))});
    }
    // At an atomic block: downstream removes it, upstream steps into the block before.
    const auto* ud = std::get_if<UpstreamDownstreamNodePosition>(&caret.nodePosition);
    if (ud && ud->isDownstream())
        return _editor.execute(std::make_shared<DeleteContentRequest>(
            DocumentRange{DocumentPosition::upstream(node->id()), DocumentPosition::downstream(node->id())}));
    if (index == 0)
        return false;
    const NodePtr prev = doc.nodeAt(index - 1);
    return _editor.execute(std::make_shared<ChangeSelectionRequest>(
        DocumentSelection::collapsed(DocumentPosition{prev->id(), prev->endPosition()})));
}

bool DocumentView::deleteForward(MoveUnit unit)
{
    const auto sel = composer().selection();
    if (!sel)
        return false;
    commitComposition();
    auto& doc = document();
    if (!sel->isCollapsed())
        return deleteBackward(unit);
    const DocumentPosition caret = sel->extent;
    const int index = doc.indexOf(caret.nodeId);
    if (index < 0)
        return false;
    const NodePtr node = doc.nodeAt(index);
    if (isTextNodePtr(node)) {
        const int offset = std::get<TextNodePosition>(node->clampPosition(caret.nodePosition)).offset;
        if (offset < static_cast<const TextNode&>(*node).text().length()) {
            const auto to = movedPosition(caret, MoveDirection::right, unit);
            if (!to || to->nodeId != caret.nodeId)
                return false;
            return _editor.execute(std::make_shared<DeleteContentRequest>(DocumentRange{caret, *to}));
        }
        if (index + 1 >= doc.nodeCount())
            return false;
        const NodePtr next = doc.nodeAt(index + 1);
        if (isTextNodePtr(next))
            return _editor.execute(std::make_shared<DeleteContentRequest>(
                DocumentRange{caret, DocumentPosition{next->id(), next->beginningPosition()}}));
        return _editor.execute({std::make_shared<DeleteNodeRequest>(next->id()),
                                std::make_shared<ChangeSelectionRequest>(DocumentSelection::collapsed(caret))});
    }
    const auto* ud = std::get_if<UpstreamDownstreamNodePosition>(&caret.nodePosition);
    if (ud && ud->isUpstream())
        return _editor.execute(std::make_shared<DeleteContentRequest>(
            DocumentRange{DocumentPosition::upstream(node->id()), DocumentPosition::downstream(node->id())}));
    if (index + 1 >= doc.nodeCount())
        return false;
    const NodePtr next = doc.nodeAt(index + 1);
    return _editor.execute(std::make_shared<ChangeSelectionRequest>(
        DocumentSelection::collapsed(DocumentPosition{next->id(), next->beginningPosition()})));
}

void DocumentView::typeText(const QString& text)
{
    const auto value = _imeClient.currentEditingValue();
    if (!value)
        return;
    applyImeDeltas(deltasForTypedText(*value, text));
}

void DocumentView::applyImeDeltas(const std::vector<TextEditingDelta>& deltas)
{
    if (deltas.empty())
        return;
    if (_imeInterceptor) {
        _imeInterceptor(deltas, _imeClient);
        return;
    }
    try {
        _imeClient.updateEditingValueWithDeltas(deltas);
    } catch (const std::exception& e) {
        qCWarning(lcEditor) << "input-method deltas not applied:" << e.what();
        ImeCorruptionTick::instance().bump();
    }
}

void DocumentView::commitComposition()
{
    if (!composer().composingRegion())
        return;
    if (hasFocus())
        QGuiApplication::inputMethod()->commit();
    if (composer().composingRegion())
        _editor.execute(std::make_shared<ClearComposingRegionRequest>());
}

// --- Events -------------------------------------------------------------------------

bool DocumentView::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Editing keys belong to the editor, not to window shortcuts.
        auto* k = static_cast<QKeyEvent*>(event);
        const auto mods = k->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        const bool plainText = !k->text().isEmpty() && k->text().at(0).isPrint() && !(mods & Qt::ControlModifier);
        const bool editing = k->matches(QKeySequence::Copy) || k->matches(QKeySequence::Cut)
            || k->matches(QKeySequence::Paste) || k->matches(QKeySequence::SelectAll);
        switch (k->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!(mods & Qt::AltModifier))
                k->accept();
            break;
        default:
            if (plainText || editing)
                k->accept();
        }
        if (k->isAccepted())
            return true;
    }
    return QAbstractScrollArea::event(event);
}

void DocumentView::keyPressEvent(QKeyEvent* event)
{
    restartCaretBlink();
    EditContext& context = _editor.context();
    for (const auto* chain : {&_keyboardActions, &_standardActions}) {
        for (const auto& action : *chain) {
            switch (action(context, *event)) {
            case ExecutionInstruction::continueExecution:
                continue;
            case ExecutionInstruction::haltExecution:
                event->accept();
                if (const auto& sel = composer().selection(); sel && document().contains(sel->extent.nodeId))
                    ensurePositionVisible(sel->extent);
                return;
            case ExecutionInstruction::blocked:
                event->ignore();
                return;
            }
        }
    }
    event->ignore();
}

void DocumentView::keyReleaseEvent(QKeyEvent* event)
{
    EditContext& context = _editor.context();
    for (const auto* chain : {&_keyboardActions, &_standardActions}) {
        for (const auto& action : *chain) {
            const auto r = action(context, *event);
            if (r == ExecutionInstruction::haltExecution) {
                event->accept();
                return;
            }
            if (r == ExecutionInstruction::blocked)
                break;
        }
    }
    event->ignore();
}

void DocumentView::handlePress(QPointF point, Qt::KeyboardModifiers modifiers, int clickCount)
{
    commitComposition();
    const QPointF docPoint = viewportToDocument(point);
    const int index = blockIndexAtY(docPoint.y());
    BlockComponent* c = ensureLaidOut(index);
    if (!c)
        return;
    const QPointF local = docPoint - QPointF(blockX(index), blockTop(index));
    if (clickCount == 1 && !(modifiers & Qt::ShiftModifier) && c->pressAt(local, modifiers)) {
        _dragMode = DragMode::none;
        return;
    }
    const DocumentPosition pos{_blocks[size_t(index)].node->id(), c->positionAt(local)};
    const auto& sel = composer().selection();
    if (clickCount == 1) {
        _dragMode = DragMode::character;
        if ((modifiers & Qt::ShiftModifier) && sel) {
            _dragAnchor = std::make_pair(sel->base, sel->base);
            setSelection(DocumentSelection{sel->base, pos});
        } else {
            _dragAnchor = std::make_pair(pos, pos);
            setSelection(DocumentSelection::collapsed(pos));
        }
        return;
    }
    std::pair<NodePosition, NodePosition> span = clickCount == 2
        ? c->wordAt(pos.nodePosition)
        : std::make_pair(c->node()->beginningPosition(), c->node()->endPosition());
    _dragMode = clickCount == 2 ? DragMode::word : DragMode::block;
    const DocumentPosition a{pos.nodeId, span.first}, b{pos.nodeId, span.second};
    _dragAnchor = std::make_pair(a, b);
    setSelection(DocumentSelection{a, b});
}

void DocumentView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    _lastMousePoint = event->position();
    const bool triple = _lastDoubleClick.isValid()
        && _lastDoubleClick.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval()
        && (event->position() - _lastDoubleClickPoint).manhattanLength() < 6;
    _lastDoubleClick.invalidate();
    handlePress(event->position(), event->modifiers(), triple ? 3 : 1);
}

void DocumentView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    _lastDoubleClick.start();
    _lastDoubleClickPoint = event->position();
    _lastMousePoint = event->position();
    handlePress(event->position(), event->modifiers(), 2);
}

void DocumentView::extendDragTo(QPointF point)
{
    if (_dragMode == DragMode::none || !_dragAnchor)
        return;
    const QPointF clamped(point.x(), std::clamp<qreal>(point.y(), 0, viewport()->height() - 1));
    const auto pos = positionAt(viewportToDocument(clamped));
    if (!pos)
        return;
    auto& doc = document();
    const auto [anchorStart, anchorEnd] = *_dragAnchor;
    if (_dragMode == DragMode::character) {
        setSelection(DocumentSelection{anchorStart, *pos});
        return;
    }
    BlockComponent* c = component(pos->nodeId);
    if (!c)
        return;
    const auto span = _dragMode == DragMode::word ? c->wordAt(pos->nodePosition)
                                                  : std::make_pair(c->node()->beginningPosition(), c->node()->endPosition());
    const DocumentPosition a{pos->nodeId, span.first}, b{pos->nodeId, span.second};
    const bool before = DocumentSelection{anchorStart, a}.isUpstream(doc);
    if (before)
        setSelection(DocumentSelection{anchorEnd, a});
    else
        setSelection(DocumentSelection{anchorStart, b});
}

void DocumentView::mouseMoveEvent(QMouseEvent* event)
{
    _lastMousePoint = event->position();
    if (!(event->buttons() & Qt::LeftButton) || _dragMode == DragMode::none) {
        const QPointF docPoint = viewportToDocument(event->position());
        const int index = blockIndexAtY(docPoint.y());
        if (BlockComponent* c = ensureLaidOut(index))
            viewport()->setCursor(c->cursorAt(docPoint - QPointF(blockX(index), blockTop(index))));
        return;
    }
    extendDragTo(event->position());
    const bool outside = event->position().y() < 0 || event->position().y() > viewport()->height();
    if (outside && !_autoScrollTimer.isActive())
        _autoScrollTimer.start();
    else if (!outside)
        _autoScrollTimer.stop();
}

void DocumentView::onAutoScroll()
{
    const qreal y = _lastMousePoint.y();
    qreal delta = 0;
    if (y < 0)
        delta = std::max<qreal>(y, -60);
    else if (y > viewport()->height())
        delta = std::min<qreal>(y - viewport()->height(), 60);
    if (delta == 0 || _dragMode == DragMode::none) {
        _autoScrollTimer.stop();
        return;
    }
    const int current = scrollOffset();
    int target = current + int(std::lround(delta));
    if (_autoScrollFilter)
        target = _autoScrollFilter(current, target);
    verticalScrollBar()->setValue(target);
    extendDragTo(_lastMousePoint);
}

void DocumentView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    _autoScrollTimer.stop();
    _dragMode = DragMode::none;
    _dragAnchor.reset();
}

void DocumentView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    restartCaretBlink();
    updateCaret();
}

void DocumentView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    _blinkTimer.stop();
    updateCaret();
    viewport()->update();
}

void DocumentView::inputMethodEvent(QInputMethodEvent* event)
{
    const auto value = _imeClient.currentEditingValue();
    if (!value) {
        event->ignore();
        return;
    }
    applyImeDeltas(deltasFromInputMethodEvent(*value, *event));
    if (const auto& sel = composer().selection(); sel && document().contains(sel->extent.nodeId))
        ensurePositionVisible(sel->extent);
    restartCaretBlink();
    event->accept();
}

QVariant DocumentView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    auto* self = const_cast<DocumentView*>(this);
    const auto& sel = self->composer().selection();
    if (query == Qt::ImEnabled)
        return sel.has_value();
    if (query == Qt::ImHints)
        return int(Qt::ImhMultiLine);
    if (!sel)
        return QAbstractScrollArea::inputMethodQuery(query);
    const QPoint toWidget = viewport()->pos();
    auto widgetRect = [&](const DocumentPosition& p) -> QRectF {
        auto r = self->rectForPosition(p);
        return r ? documentToViewport(*r).translated(toWidget) : QRectF();
    };
    switch (query) {
    case Qt::ImCursorRectangle:
        return widgetRect(sel->extent);
    case Qt::ImAnchorRectangle:
        return widgetRect(sel->base);
    case Qt::ImFont: {
        if (auto* c = self->component(sel->extent.nodeId))
            return c->style().textStyle.toFont(font());
        return font();
    }
    default:
        break;
    }
    const auto value = _imeClient.currentEditingValue();
    if (!value)
        return QAbstractScrollArea::inputMethodQuery(query);
    // The input method sees the text without its own preedit.
    QString text = value->text;
    auto map = [&](int p) { return p; };
    int cs = -1, cl = 0;
    if (value->hasComposing()) {
        cs = value->composingStart;
        cl = value->composingEnd - value->composingStart;
        text.remove(cs, cl);
    }
    auto strip = [&](int p) {
        if (cs < 0 || p <= cs)
            return map(p);
        return p >= cs + cl ? p - cl : cs;
    };
    const int cursor = strip(value->selectionExtent);
    const int anchor = strip(value->selectionBase);
    switch (query) {
    case Qt::ImSurroundingText:
        return text;
    case Qt::ImCursorPosition:
    case Qt::ImAbsolutePosition:
        return cursor;
    case Qt::ImAnchorPosition:
        return anchor;
    case Qt::ImCurrentSelection:
        return text.mid(std::min(cursor, anchor), std::abs(cursor - anchor));
    case Qt::ImTextBeforeCursor:
        return text.left(cursor);
    case Qt::ImTextAfterCursor:
        return text.mid(cursor);
    case Qt::ImMaximumTextLength:
        return QVariant();
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// --- Introspection ------------------------------------------------------------------

int DocumentView::componentCount() const
{
    return int(std::count_if(_blocks.begin(), _blocks.end(), [](const Block& b) { return b.component != nullptr; }));
}

bool DocumentView::isMeasured(const QString& nodeId) const
{
    const int i = document().indexOf(nodeId);
    return i >= 0 && _blocks[size_t(i)].measured;
}

bool DocumentView::checkInvariants(QString* why) const
{
    auto fail = [&](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    const auto& doc = document();
    if (int(_blocks.size()) != doc.nodeCount())
        return fail(QStringLiteral("block count %1 != node count %2").arg(_blocks.size()).arg(doc.nodeCount()));
    for (int i = 0; i < doc.nodeCount(); ++i) {
        const auto& b = _blocks[size_t(i)];
        if (b.node != doc.nodeAt(i))
            return fail(QStringLiteral("block %1 shows a stale node").arg(i));
        if (b.component && b.component->node() != b.node)
            return fail(QStringLiteral("component %1 shows a stale node").arg(i));
    }
    const auto& sel = composer().selection();
    if (sel) {
        for (const auto* p : {&sel->base, &sel->extent}) {
            const NodePtr n = doc.nodeById(p->nodeId);
            if (!n)
                return fail(QStringLiteral("selection in a missing node ") + p->nodeId);
            if (!n->containsPosition(p->nodePosition))
                return fail(QStringLiteral("selection outside its node: ") + toString(*sel));
        }
    }
    return true;
}

} // namespace zn
