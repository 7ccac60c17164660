#include "widgets/library/tag_tree_view.h"

#include "services/tags/tag_service_v2.h"
#include "widgets/tags/tag_chip_painter.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace zn {

namespace {

TagThemeTokens tagTreeTokens() { return {6.0, 13.0, 500, 15.0, 10.0, 5.0, 4.0, 1.0}; }

int tagTreeIndent(int depth) { return depth == 0 ? 4 : 16 * depth; }

} // namespace

TagTreeView::TagTreeView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setAccessibleName(QStringLiteral("Tag tree"));
}

QString TagTreeView::tr2(const char* en, const char* zh) const
{
    return _chinese ? QString::fromUtf8(zh) : QString::fromUtf8(en);
}

void TagTreeView::setService(TagServiceV2* service)
{
    if (_service)
        disconnect(_service, nullptr, this, nullptr);
    _service = service;
    if (_service)
        connect(_service, &TagServiceV2::updated, this, &TagTreeView::rebuild);
    rebuild();
}

void TagTreeView::setNotes(QList<TagTreeNote> notes)
{
    _notes = std::move(notes);
    rebuild();
}

void TagTreeView::setSortMode(TagSortMode mode)
{
    if (_sort == mode)
        return;
    _sort = mode;
    rebuild();
    Q_EMIT sortModeChanged(mode);
}

void TagTreeView::setChinese(bool chinese)
{
    _chinese = chinese;
    rebuild();
}

void TagTreeView::rebuild()
{
    TagGraph empty;
    TagTreeBuilder::Input in;
    in.graph = _service ? &_service->graph() : &empty;
    in.notes = _notes;
    in.sort = _sort;
    in.expanded = _expanded;
    in.notesExpanded = _notesExpanded;
    in.chinese = _chinese;
    _tree = TagTreeBuilder::build(in);
    if (_current >= _tree.rows.size())
        _current = int(_tree.rows.size()) - 1;
    updateScroll();
    viewport()->update();
}

void TagTreeView::setExpanded(const QString& key, bool expanded)
{
    _expanded.insert(key, expanded);
    rebuild();
}

void TagTreeView::expandToLevel(int levels)
{
    for (auto it = _tree.levels.cbegin(); it != _tree.levels.cend(); ++it)
        _expanded.insert(it.key(), it.value() < levels);
    rebuild();
}

void TagTreeView::revealTag(const QString& tagId)
{
    if (!_service)
        return;
    for (auto it = _expanded.begin(); it != _expanded.end(); ++it) {
        if (it.key().startsWith(QStringLiteral("taggraph:")))
            it.value() = false;
    }
    _expanded.insert(QStringLiteral("taggraph:") + tagId, true);
    for (const QString& a : _service->graph().getEffectiveAncestors(tagId))
        _expanded.insert(QStringLiteral("taggraph:") + a, true);
    rebuild();
}

int TagTreeView::rowTop(int row) const { return kStripHeight + row * kRowHeight - verticalScrollBar()->value(); }

QRect TagTreeView::stripRect() const { return QRect(4, 2, viewport()->width() - 8, kStripHeight - 6); }

QRect TagTreeView::rowRect(const QString& key) const
{
    for (int i = 0; i < _tree.rows.size(); ++i) {
        if (_tree.rows[i].key == key)
            return QRect(0, rowTop(i), viewport()->width(), kRowHeight);
    }
    return {};
}

int TagTreeView::rowAt(const QPoint& pos) const
{
    if (pos.y() < kStripHeight)
        return -1;
    const int row = (pos.y() - kStripHeight + verticalScrollBar()->value()) / kRowHeight;
    return row >= 0 && row < _tree.rows.size() ? row : -1;
}

void TagTreeView::updateScroll()
{
    const int content = kStripHeight + int(_tree.rows.size()) * kRowHeight + 40;
    verticalScrollBar()->setRange(0, std::max(0, content - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(kRowHeight);
}

void TagTreeView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScroll();
}

void TagTreeView::focusInEvent(QFocusEvent* event)
{
    if (_current < 0 && !_tree.rows.isEmpty())
        _current = 0;
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void TagTreeView::ensureVisible(int row)
{
    const int top = kStripHeight + row * kRowHeight;
    QScrollBar* bar = verticalScrollBar();
    if (top - kStripHeight < bar->value())
        bar->setValue(top - kStripHeight);
    else if (top + kRowHeight > bar->value() + viewport()->height())
        bar->setValue(top + kRowHeight - viewport()->height());
}

void TagTreeView::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const bool dark = pal.color(QPalette::Window).lightness() < 128;
    const QColor primary = pal.color(QPalette::Highlight);
    const QColor faint = pal.color(QPalette::PlaceholderText);
    const QDateTime now = QDateTime::currentDateTime();

    if (_tree.empty) {
        p.setPen(faint);
        p.drawText(viewport()->rect(), Qt::AlignCenter, tr2("No tagged notes", "暂无标签笔记"));
        return;
    }
    // The rows, then the strip above them.
    for (int i = 0; i < _tree.rows.size(); ++i) {
        const QRect r(0, rowTop(i), viewport()->width(), kRowHeight);
        if (r.bottom() < kStripHeight || r.top() > viewport()->height())
            continue;
        const TagTreeRow& row = _tree.rows[i];
        const int indent = tagTreeIndent(row.depth);
        if (row.kind == TagTreeRow::Kind::tag && row.depth == 0 && row.expanded)
            p.fillRect(r, QColor(primary.red(), primary.green(), primary.blue(), 18));
        if (i == _current && hasFocus())
            p.fillRect(r, QColor(primary.red(), primary.green(), primary.blue(), 40));
        if (_dragging && _hover.valid && _hover.row == i) {
            if (_hover.nest) {
                p.fillRect(r, QColor(primary.red(), primary.green(), primary.blue(), 38));
            } else {
                const int y = _hover.after ? r.bottom() : r.top();
                p.setPen(QPen(primary, 2));
                p.drawLine(indent + 6, y, r.right() - 6, y);
                p.setBrush(primary);
                p.drawEllipse(QPointF(indent + 4, y), 3, 3);
                p.drawEllipse(QPointF(r.right() - 4, y), 3, 3);
            }
        }
        if (_dragging && _pressRow == i)
            p.setOpacity(0.5);
        if (row.kind == TagTreeRow::Kind::tag) {
            if (row.hasContent) {
                p.setPen(QPen(pal.color(QPalette::Text), 1.4));
                const QPointF c(indent + 8, r.center().y());
                if (row.expanded)
                    p.drawPolyline(QPolygonF({c + QPointF(-4, -2), c + QPointF(0, 2), c + QPointF(4, -2)}));
                else
                    p.drawPolyline(QPolygonF({c + QPointF(-2, -4), c + QPointF(2, 0), c + QPointF(-2, 4)}));
            }
            TagChipSpec spec;
            spec.label = row.name;
            spec.style = _service && !row.untagged ? _service->getStyle(row.tagId) : TagStyle();
            spec.tokens = tagTreeTokens();
            spec.depth = row.depth;
            spec.dark = dark;
            const QSizeF chip = tagChipSize(spec);
            const double chipTop = r.top() + (kRowHeight - chip.height()) / 2;
            const int chipLeft = indent + 18;
            int right = r.right() - 8;
            // Count badge at the right, then the further-parents badge before it.
            if (row.subtreeCount > 0) {
                const QString count = row.directCount == row.subtreeCount
                                          ? QString::number(row.directCount)
                                          : QStringLiteral("%1/%2").arg(row.directCount).arg(row.subtreeCount);
                QFont f = font();
                f.setPointSizeF(f.pointSizeF() * 0.85);
                f.setStyleHint(QFont::Monospace);
                p.setFont(f);
                const int w = p.fontMetrics().horizontalAdvance(count) + 12;
                const QRect badge(right - w, r.center().y() - 9, w, 18);
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(faint.red(), faint.green(), faint.blue(), 40));
                p.drawRoundedRect(badge, 9, 9);
                p.setPen(pal.color(QPalette::Text));
                p.drawText(badge, Qt::AlignCenter, count);
                right = badge.left() - 6;
            }
            if (row.extraParents > 0) {
                const QString plus = QStringLiteral("+%1").arg(row.extraParents);
                p.setFont(font());
                const int w = p.fontMetrics().horizontalAdvance(plus) + 10;
                const QRect badge(right - w, r.center().y() - 8, w, 16);
                p.setPen(QPen(faint, 1));
                p.setBrush(Qt::NoBrush);
                p.drawRoundedRect(badge, 8, 8);
                p.drawText(badge, Qt::AlignCenter, plus);
                right = badge.left() - 6;
            }
            paintTagChip(&p, QRectF(chipLeft, chipTop, std::max(20, right - chipLeft), chip.height()), spec, now);
        } else {
            const int left = indent + 12;
            p.setPen(QPen(QColor(faint.red(), faint.green(), faint.blue(), 90), 1));
            p.drawLine(left, r.top(), left, r.bottom());
            p.setFont(font());
            if (row.kind == TagTreeRow::Kind::note) {
                p.setPen(pal.color(QPalette::Text));
                const QString title = row.name.isEmpty() ? tr2("Untitled", "无标题") : row.name;
                p.drawText(r.adjusted(left + 10, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
                           p.fontMetrics().elidedText(title, Qt::ElideRight, r.width() - left - 18));
            } else {
                p.setPen(primary);
                const QString text = row.notesExpanded
                                         ? tr2("Show less", "收起")
                                         : (_chinese ? QStringLiteral("还有 %1 篇…").arg(row.hiddenNotes)
                                                     : QStringLiteral("%1 more…").arg(row.hiddenNotes));
                p.drawText(r.adjusted(left + 10, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
            }
        }
        p.setOpacity(1);
    }
    // Root strip.
    p.fillRect(QRect(0, 0, viewport()->width(), kStripHeight), pal.color(QPalette::Base));
    const QRect strip = stripRect();
    const bool stripHot = _dragging && _hover.valid && _hover.strip;
    if (stripHot) {
        p.setPen(QPen(primary, 1));
        p.setBrush(QColor(primary.red(), primary.green(), primary.blue(), 40));
        p.drawRoundedRect(strip, 8, 8);
        p.setPen(primary);
        p.drawText(strip, Qt::AlignCenter, tr2("Drop to set as root tag", "放开设为顶级标签"));
    } else {
        p.setPen(faint);
        p.drawText(strip, Qt::AlignCenter,
                   QStringLiteral("\u2191 ") + tr2("Drag to reorder · Ctrl+drag to set membership",
                                                   "拖拽调整顺序 · Ctrl+拖拽设置所属"));
    }
}

bool TagTreeView::acceptsTag(int row, const QString& draggedId) const
{
    if (row < 0 || row >= _tree.rows.size() || !_service)
        return false;
    const TagTreeRow& r = _tree.rows[row];
    if (r.kind != TagTreeRow::Kind::tag || r.untagged || r.tagId == draggedId)
        return false;
    return !_service->graph().getEffectiveAncestors(r.tagId).contains(draggedId);
}

TagTreeView::DropTarget TagTreeView::dropTargetAt(const QPoint& pos, Qt::KeyboardModifiers modifiers) const
{
    DropTarget t;
    const QString dragged = _pressRow >= 0 ? _tree.rows[_pressRow].tagId : QString();
    if (stripRect().adjusted(-4, -2, 4, 4).contains(pos)) {
        t.strip = true;
        t.valid = true;
        return t;
    }
    t.row = rowAt(pos);
    t.valid = acceptsTag(t.row, dragged);
    t.nest = modifiers & (Qt::ControlModifier | Qt::MetaModifier);
    if (t.valid && !t.nest)
        t.after = pos.y() - rowTop(t.row) >= kRowHeight / 2;
    return t;
}

void TagTreeView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    const int row = rowAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    _pressRow = -1;
    if (row >= 0) {
        _current = row;
        const TagTreeRow& r = _tree.rows[row];
        if (r.kind == TagTreeRow::Kind::tag && !r.untagged) {
            _pressRow = row;
            _pressPos = event->position().toPoint();
        }
    }
    viewport()->update();
}

void TagTreeView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (_pressRow >= 0 && (event->buttons() & Qt::LeftButton)) {
        if (!_dragging && (pos - _pressPos).manhattanLength() >= QApplication::startDragDistance())
            _dragging = true;
        if (_dragging) {
            _hover = dropTargetAt(pos, event->modifiers());
            // Near the edges the tree scrolls by itself.
            if (pos.y() < kStripHeight + 20 && pos.y() > kStripHeight)
                verticalScrollBar()->setValue(verticalScrollBar()->value() - 15);
            else if (pos.y() > viewport()->height() - 30)
                verticalScrollBar()->setValue(verticalScrollBar()->value() + 15);
            viewport()->setCursor(_hover.valid ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
            viewport()->update();
        }
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void TagTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton && _dragging) {
        const DropTarget target = dropTargetAt(pos, event->modifiers());
        const QString dragged = _tree.rows[_pressRow].tagId;
        _dragging = false;
        _pressRow = -1;
        _hover = {};
        viewport()->unsetCursor();
        viewport()->update();
        if (target.valid) {
            if (target.strip)
                runAction(makeRoot(dragged));
            else
                runAction(dropTag(dragged, _tree.rows[target.row].tagId, target.after, target.nest));
        }
        return;
    }
    _pressRow = -1;
    if (event->button() == Qt::LeftButton) {
        const int row = rowAt(pos);
        if (row >= 0)
            activateRow(row);
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void TagTreeView::activateRow(int row)
{
    const TagTreeRow r = _tree.rows[row];
    switch (r.kind) {
        case TagTreeRow::Kind::tag:
            if (r.hasContent)
                setExpanded(r.key, !r.expanded);
            break;
        case TagTreeRow::Kind::note:
            Q_EMIT noteActivated(r.noteId);
            break;
        case TagTreeRow::Kind::more: {
            const QString key = QStringLiteral("taggraph:") + r.tagId;
            if (r.notesExpanded)
                _notesExpanded.remove(key);
            else
                _notesExpanded.insert(key);
            rebuild();
            break;
        }
    }
}

void TagTreeView::keyPressEvent(QKeyEvent* event)
{
    const int count = int(_tree.rows.size());
    if (count == 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const int row = std::clamp(_current, 0, count - 1);
    const TagTreeRow& r = _tree.rows[row];
    switch (event->key()) {
        case Qt::Key_Down:
            _current = std::min(count - 1, row + 1);
            break;
        case Qt::Key_Up:
            _current = std::max(0, row - 1);
            break;
        case Qt::Key_Right:
            if (r.kind == TagTreeRow::Kind::tag && r.hasContent && !r.expanded)
                setExpanded(r.key, true);
            break;
        case Qt::Key_Left:
            if (r.kind == TagTreeRow::Kind::tag && r.expanded)
                setExpanded(r.key, false);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            activateRow(row);
            break;
        case Qt::Key_F2:
            if (r.kind == TagTreeRow::Kind::tag && !r.untagged) {
                bool ok = false;
                const QString name = QInputDialog::getText(this, tr2("Rename", "重命名"), tr2("New Name", "新名称"),
                                                           QLineEdit::Normal, r.name, &ok);
                if (ok && !name.trimmed().isEmpty())
                    runAction(renameOrMerge(r.tagId, name.trimmed()));
            }
            break;
        case Qt::Key_Delete:
            if (r.kind == TagTreeRow::Kind::tag && !r.untagged &&
                QMessageBox::question(this, tr2("Delete", "删除"),
                                      tr2("Move this tag to the recycle bin? Notes lose the tag.",
                                          "将此标签移到回收站？笔记将失去此标签。")) == QMessageBox::Yes)
                runAction(deleteTag(r.tagId));
            break;
        case Qt::Key_Menu:
            showTagMenu(row, viewport()->mapToGlobal(QPoint(40, rowTop(row) + kRowHeight)));
            break;
        default:
            QAbstractScrollArea::keyPressEvent(event);
            return;
    }
    ensureVisible(_current);
    viewport()->update();
}

void TagTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    const int row = rowAt(event->pos());
    if (row >= 0 && _tree.rows[row].kind == TagTreeRow::Kind::tag && !_tree.rows[row].untagged)
        showTagMenu(row, event->globalPos());
    else if (row < 0)
        showEmptyMenu(event->globalPos());
}

void TagTreeView::showEmptyMenu(const QPoint& globalPos)
{
    QMenu menu(this);
    QAction* add = menu.addAction(tr2("Add Top-level Tag", "添加顶级标签"));
    if (menu.exec(globalPos) != add)
        return;
    bool ok = false;
    const QString name = QInputDialog::getText(this, add->text(), tr2("Name", "名称"), QLineEdit::Normal, {}, &ok);
    if (ok && !name.trimmed().isEmpty())
        runAction(addTag(name.trimmed(), std::nullopt));
}

void TagTreeView::showTagMenu(int row, const QPoint& globalPos)
{
    const TagTreeRow r = _tree.rows[row];
    QMenu menu(this);
    QAction* header = menu.addAction(r.name);
    header->setEnabled(false);
    menu.addSeparator();
    QAction* child = menu.addAction(tr2("Add Included Tag", "添加包含项"));
    QAction* style = menu.addAction(tr2("Edit Style", "修改样式"));
    QAction* rename = menu.addAction(tr2("Rename", "重命名"));
    rename->setShortcut(Qt::Key_F2);
    QAction* order = menu.addAction(tr2("Set Sort Order", "设置排序序号"));
    menu.addSeparator();
    QAction* copy = menu.addAction(tr2("Copy Tag Name", "复制标签名"));
    menu.addSeparator();
    QAction* del = menu.addAction(tr2("Delete", "删除"));
    del->setShortcut(Qt::Key_Delete);
    QAction* chosen = menu.exec(globalPos);
    if (!chosen || !_service)
        return;
    if (chosen == child) {
        bool ok = false;
        const QString name = QInputDialog::getText(this, child->text(), tr2("Name", "名称"), QLineEdit::Normal, {}, &ok);
        if (ok && !name.trimmed().isEmpty()) {
            runAction(addTag(name.trimmed(), r.tagId));
            setExpanded(r.key, true);
        }
    } else if (chosen == style) {
        Q_EMIT editStyleRequested(r.tagId);
    } else if (chosen == rename) {
        bool ok = false;
        const QString name = QInputDialog::getText(this, rename->text(), tr2("New Name", "新名称"), QLineEdit::Normal,
                                                   r.name, &ok);
        if (ok && !name.trimmed().isEmpty())
            runAction(renameOrMerge(r.tagId, name.trimmed()));
    } else if (chosen == order) {
        bool ok = false;
        const TagNode* n = _service->graph().getNode(r.tagId);
        const int value = QInputDialog::getInt(this, order->text(), tr2("Sort order", "排序序号"),
                                               n && n->sortOrder ? int(*n->sortOrder) : 0, 0, 999999, 1, &ok);
        if (ok) {
            const QString id = _service->resolveNodeIdOrAdopt(r.tagId);
            runAction(_service->setSortOrder(id, value == 0 ? std::nullopt : std::optional<qint64>(value)));
        }
    } else if (chosen == copy) {
        QGuiApplication::clipboard()->setText(r.tagId);
        Q_EMIT message(tr2("Copied to clipboard", "已复制到剪贴板"));
    } else if (chosen == del) {
        if (QMessageBox::question(this, del->text(),
                                  tr2("Move this tag to the recycle bin? Notes lose the tag.",
                                      "将此标签移到回收站？笔记将失去此标签。")) == QMessageBox::Yes)
            runAction(deleteTag(r.tagId));
    }
}

void TagTreeView::runAction(QCoro::Task<void> task)
{
    // Each action reports its own failure; this only keeps the task alive to its end.
    [](QCoro::Task<void> t) -> QCoro::Task<void> { co_await t; }(std::move(task));
}

QCoro::Task<void> TagTreeView::dropTag(QString draggedId, QString targetId, bool after, bool nest)
{
    const std::shared_ptr<bool> alive = _alive;
    QPointer<TagServiceV2> service = _service;
    if (!service)
        co_return;
    const QString dragged = service->resolveNodeIdOrAdopt(draggedId);
    const QString target = service->resolveNodeIdOrAdopt(targetId);
    try {
        if (nest) {
            auto move = service->moveTag(dragged, {target});
            co_await move;
            if (*alive)
                Q_EMIT message(QStringLiteral("Added \"%1\" to \"%2\"").arg(dragged, target));
            co_return;
        }
        const TagGraph& g = service->graph();
        if (g.getEffectiveParent(dragged) != g.getEffectiveParent(target)) {
            Q_EMIT message(tr2("Hold Ctrl and drag to add a membership", "按住 Ctrl 拖拽可添加所属"));
            co_return;
        }
        const auto parent = g.getEffectiveParent(target);
        QStringList siblings = parent ? g.getEffectiveChildren(*parent) : g.getRoots();
        std::stable_sort(siblings.begin(), siblings.end(), [&g](const QString& a, const QString& b) {
            return g.getNode(a)->sortOrder.value_or(0) < g.getNode(b)->sortOrder.value_or(0);
        });
        siblings.removeAll(dragged);
        const qsizetype at = siblings.indexOf(target);
        if (at < 0)
            co_return;
        siblings.insert(after ? at + 1 : at, dragged);
        auto reorder = service->reorderSiblings(siblings);
        co_await reorder;
        if (*alive)
            setSortMode(TagSortMode::custom);
    } catch (const TagOperationError& e) {
        if (*alive)
            Q_EMIT message(e.kind() == TagOperationError::Kind::state && QString::fromUtf8(e.what()).startsWith("Cycle")
                               ? tr2("Cannot add: would create a cycle", "无法添加：会形成循环")
                               : QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> TagTreeView::makeRoot(QString tagId)
{
    const std::shared_ptr<bool> alive = _alive;
    QPointer<TagServiceV2> service = _service;
    if (!service)
        co_return;
    const QString id = service->resolveNodeIdOrAdopt(tagId);
    auto move = service->moveTag(id, {});
    co_await move;
    if (*alive)
        Q_EMIT message(_chinese ? QStringLiteral("已将 \"%1\" 设为顶级标签").arg(id)
                                : QStringLiteral("Set \"%1\" as root tag").arg(id));
}

QCoro::Task<void> TagTreeView::renameOrMerge(QString tagId, QString newName)
{
    const std::shared_ptr<bool> alive = _alive;
    QPointer<TagServiceV2> service = _service;
    if (!service)
        co_return;
    try {
        const QString id = service->resolveNodeIdOrAdopt(tagId);
        const auto existing = service->findActiveTagIdByName(newName);
        if (existing && *existing != id) {
            auto merge = service->mergeTag(id, *existing);
            co_await merge;
        } else {
            auto rename = service->renameTag(id, newName);
            co_await rename;
        }
        if (*alive)
            Q_EMIT message(tr2("Tag renamed", "标签已重命名"));
    } catch (const std::exception& e) {
        if (*alive)
            Q_EMIT message(tr2("Rename failed: ", "重命名失败: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> TagTreeView::addTag(QString name, std::optional<QString> parentId)
{
    const std::shared_ptr<bool> alive = _alive;
    QPointer<TagServiceV2> service = _service;
    if (!service)
        co_return;
    if (service->findActiveTagIdByName(name)) {
        Q_EMIT message(_chinese ? QStringLiteral("标签 \"%1\" 已存在").arg(name)
                                : QStringLiteral("Tag \"%1\" already exists").arg(name));
        co_return;
    }
    try {
        QStringList parents;
        if (parentId)
            parents.append(service->resolveNodeIdOrAdopt(*parentId));
        auto create = service->createTag(name, name, parents);
        co_await create;
        if (*alive && !parentId)
            Q_EMIT message(_chinese ? QStringLiteral("已添加根标签 \"%1\"").arg(name)
                                    : QStringLiteral("Added root tag \"%1\"").arg(name));
    } catch (const std::exception& e) {
        if (*alive)
            Q_EMIT message(QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> TagTreeView::deleteTag(QString tagId)
{
    const std::shared_ptr<bool> alive = _alive;
    QPointer<TagServiceV2> service = _service;
    if (!service)
        co_return;
    const QString id = service->resolveNodeIdOrAdopt(tagId);
    auto removal = service->deleteTag(id);
    const bool done = co_await removal;
    if (*alive && !done)
        Q_EMIT message(tr2("Some notes could not be changed; the tag stays.", "部分笔记无法修改，标签保留。"));
}

} // namespace zn
