#include "widgets/rich_doc_editor/table/table_function_list.h"

#include "core/editor/table/table_formula_input.h"

#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace zn {

namespace {

constexpr int kFunctionListPad = 4;

} // namespace

TableFunctionList::TableFunctionList(Look look, std::function<void(const TableFunctionDef&)> choose, QWidget* parent)
    : QWidget(parent), _look(std::move(look)), _choose(std::move(choose))
{
    setObjectName(QStringLiteral("tableFunctionList"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setCursor(Qt::PointingHandCursor);
}

void TableFunctionList::setEntries(std::vector<const TableFunctionDef*> entries)
{
    _entries = std::move(entries);
    _selected = 0;
    _first = 0;
    const int visible = std::min<int>(int(_entries.size()), kMaxVisible);
    resize(kWidth, visible * kEntryHeight + 2 * kFunctionListPad);
    update();
}

void TableFunctionList::moveSelection(int delta)
{
    if (_entries.size() < 2)
        return;
    _selected = std::clamp(_selected + delta, 0, int(_entries.size()) - 1);
    scrollToSelected();
    update();
}

const TableFunctionDef* TableFunctionList::selected() const
{
    return _selected >= 0 && _selected < int(_entries.size()) ? _entries[size_t(_selected)] : nullptr;
}

void TableFunctionList::scrollToSelected()
{
    if (_selected < _first)
        _first = _selected;
    else if (_selected >= _first + kMaxVisible)
        _first = _selected - kMaxVisible + 1;
}

QRect TableFunctionList::entryRect(int index) const
{
    return {1, kFunctionListPad + (index - _first) * kEntryHeight, width() - 2, kEntryHeight};
}

int TableFunctionList::indexAt(QPoint pos) const
{
    const int i = _first + (pos.y() - kFunctionListPad) / kEntryHeight;
    return pos.y() >= kFunctionListPad && i >= 0 && i < int(_entries.size()) ? i : -1;
}

void TableFunctionList::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor border = _look.ink;
    border.setAlphaF(0.16F);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.fillPath(frame, _look.panel);
    p.setPen(QPen(border, 1));
    p.drawPath(frame);
    p.setClipPath(frame);

    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    mono.setWeight(QFont::DemiBold);
    QFont small = font();
    small.setPixelSize(10);
    QFont icon = font();
    icon.setPixelSize(14);
    icon.setItalic(true);
    icon.setBold(true);
    QColor accent = _look.accent;
    accent.setAlphaF(0.7F);
    QColor faint = _look.ink;
    faint.setAlphaF(0.55F);
    const int last = std::min<int>(int(_entries.size()), _first + kMaxVisible);
    for (int i = _first; i < last; ++i) {
        const QRect r = entryRect(i);
        const TableFunctionDef& def = *_entries[size_t(i)];
        if (i == _selected) {
            QColor hi = _look.ink;
            hi.setAlphaF(0.12F);
            p.fillRect(r, hi);
            QColor mark = _look.ink;
            mark.setAlphaF(0.3F);
            QFont f = font();
            f.setPixelSize(14);
            p.setFont(f);
            p.setPen(mark);
            p.drawText(r.adjusted(0, 0, -12, 0), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("↵"));
        }
        const QRect iconRect(r.left() + 12, r.center().y() - 8, 16, 16);
        p.setFont(icon);
        p.setPen(accent);
        p.drawText(iconRect, Qt::AlignCenter, QStringLiteral("ƒ"));
        const int textLeft = iconRect.right() + 9;
        const int textRight = r.right() - 32;
        p.setFont(mono);
        p.setPen(_look.ink);
        const QRect sigRect(textLeft, r.top() + 6, textRight - textLeft, 17);
        p.drawText(sigRect, Qt::AlignLeft | Qt::AlignVCenter, QLatin1String(def.signature));
        p.setFont(small);
        p.setPen(faint);
        const QRect descRect(textLeft, sigRect.bottom() + 2, textRight - textLeft, 14);
        p.drawText(descRect, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(small).elidedText(QLatin1String(def.description), Qt::ElideRight, descRect.width()));
    }
}

void TableFunctionList::mousePressEvent(QMouseEvent* event)
{
    _pointerDown = true;
    event->accept();
}

void TableFunctionList::mouseReleaseEvent(QMouseEvent* event)
{
    _pointerDown = false;
    const int i = indexAt(event->position().toPoint());
    if (i >= 0 && rect().contains(event->position().toPoint()) && _choose)
        _choose(*_entries[size_t(i)]);
}

void TableFunctionList::wheelEvent(QWheelEvent* event)
{
    const int maxFirst = std::max(0, int(_entries.size()) - kMaxVisible);
    _first = std::clamp(_first + (event->angleDelta().y() < 0 ? 1 : -1), 0, maxFirst);
    update();
    event->accept();
}

} // namespace zn
