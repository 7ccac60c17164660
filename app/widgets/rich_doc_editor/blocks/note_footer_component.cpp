#include "widgets/rich_doc_editor/blocks/note_footer_component.h"

#include "l10n/s.h"

#include <QPainter>
#include <QTimer>

namespace zn {

namespace {

constexpr qreal kFooterGap = 24;
constexpr qreal kFooterHeader = 38;
constexpr qreal kFooterRow = 30;

QColor footerAlpha(QColor c, qreal opacity)
{
    c.setAlphaF(float(opacity));
    return c;
}

QFont footerFont(int px, QFont::Weight weight = QFont::Normal, bool italic = false)
{
    QFont f;
    f.setPixelSize(px);
    f.setWeight(weight);
    f.setItalic(italic);
    return f;
}

QString tabLabel(NoteFooterComponent::Direction d)
{
    return d == NoteFooterComponent::Direction::incoming ? S::tr(QStringLiteral("Incoming"), QStringLiteral("入站"))
                                                         : S::tr(QStringLiteral("Outgoing"), QStringLiteral("出站"));
}

} // namespace

NoteFooterComponent::NoteFooterComponent(NodePtr node, QColor ink, QColor subtle)
    : AtomicBlockComponent(std::move(node), 0, {}), _ink(std::move(ink)), _subtle(std::move(subtle))
{
}

const NoteFooterBlockNode* NoteFooterComponent::footer() const
{
    return dynamic_cast<const NoteFooterBlockNode*>(_node.get());
}

const QList<BacklinkEntry>& NoteFooterComponent::activeList() const
{
    static const QList<BacklinkEntry> none;
    const auto* f = footer();
    if (!f)
        return none;
    return _direction == Direction::incoming ? f->incomingLinks() : f->outgoingLinks();
}

QSizeF NoteFooterComponent::performLayout(qreal width)
{
    const auto* f = footer();
    if (!f || (f->incomingLinks().isEmpty() && f->outgoingLinks().isEmpty()))
        return {width, 0};
    qreal h = kFooterGap + kFooterHeader;
    if (_expanded)
        h += activeList().isEmpty() ? 40 : 22 + activeList().size() * kFooterRow + 16;
    return {width, h};
}

QRectF NoteFooterComponent::headerRect() const { return QRectF(0, kFooterGap, _size.width(), kFooterHeader); }

QRectF NoteFooterComponent::tabRect(Direction d) const
{
    const QFontMetricsF fm(footerFont(10, QFont::DemiBold));
    const auto* f = footer();
    auto width = [&](Direction dir) {
        const int count = !f ? 0 : int((dir == Direction::incoming ? f->incomingLinks() : f->outgoingLinks()).size());
        return fm.horizontalAdvance(tabLabel(dir)) + 4 + fm.horizontalAdvance(QString::number(count)) + 8 + 16;
    };
    const qreal x0 = 30;
    const qreal x = d == Direction::incoming ? x0 : x0 + width(Direction::incoming) + 6;
    return QRectF(x, kFooterGap + (kFooterHeader - 20) / 2, width(d), 20);
}

QList<QPair<BacklinkEntry, QRectF>> NoteFooterComponent::rows() const
{
    QList<QPair<BacklinkEntry, QRectF>> out;
    if (!_expanded)
        return out;
    qreal y = kFooterGap + kFooterHeader + 22;
    for (const auto& e : activeList()) {
        out.push_back({e, QRectF(0, y, _size.width(), kFooterRow)});
        y += kFooterRow;
    }
    return out;
}

bool NoteFooterComponent::pressAt(QPointF point, Qt::KeyboardModifiers)
{
    if (_size.height() <= 0)
        return false;
    for (const Direction d : {Direction::incoming, Direction::outgoing})
        if (tabRect(d).contains(point)) {
            _direction = d;
            _expanded = true;
            markDirty();
            return true;
        }
    if (headerRect().contains(point)) {
        _expanded = !_expanded;
        markDirty();
        return true;
    }
    const auto* f = footer();
    for (const auto& [entry, rect] : rows())
        if (rect.contains(point) && f && f->hooks()) {
            const auto hooks = f->hooks();
            QTimer::singleShot(0, [hooks, entry = entry] {
                if (entry.blockId && hooks->onOpenNoteAtBlock)
                    hooks->onOpenNoteAtBlock(entry.noteId, entry.title, *entry.blockId);
                else if (hooks->onOpenNote)
                    hooks->onOpenNote(entry.noteId, entry.title);
            });
            return true;
        }
    return false;
}

Qt::CursorShape NoteFooterComponent::cursorAt(QPointF point) const
{
    if (headerRect().contains(point))
        return Qt::PointingHandCursor;
    for (const auto& row : rows())
        if (row.second.contains(point))
            return Qt::PointingHandCursor;
    return Qt::ArrowCursor;
}

void NoteFooterComponent::paint(QPainter& painter, const ComponentPaintContext&) const
{
    if (_size.height() <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF header = headerRect();
    painter.fillRect(QRectF(0, header.top(), _size.width(), 1), footerAlpha(_subtle, 0.25));
    // Link icon.
    painter.setPen(QPen(footerAlpha(_subtle, 0.6), 1.4));
    painter.setBrush(Qt::NoBrush);
    const QPointF c(8, header.center().y());
    painter.drawRoundedRect(QRectF(c.x() - 1, c.y() - 3, 8, 6), 3, 3);
    painter.drawRoundedRect(QRectF(c.x() + 5, c.y() - 3, 8, 6), 3, 3);
    for (const Direction d : {Direction::incoming, Direction::outgoing}) {
        const QRectF tab = tabRect(d);
        const bool active = d == _direction;
        painter.setPen(Qt::NoPen);
        painter.setBrush(footerAlpha(_ink, active ? 0.12 : 0.06));
        painter.drawRoundedRect(tab, 4, 4);
        const QFont label = footerFont(10, active ? QFont::DemiBold : QFont::Normal);
        painter.setFont(label);
        painter.setPen(footerAlpha(_ink, 0.7));
        const QString text = tabLabel(d);
        const qreal lw = QFontMetricsF(label).horizontalAdvance(text);
        painter.drawText(QRectF(tab.left() + 8, tab.top(), lw + 1, tab.height()), Qt::AlignVCenter, text);
        const auto* f = footer();
        const QString count = QString::number((d == Direction::incoming ? f->incomingLinks() : f->outgoingLinks()).size());
        const QFont badgeFont = footerFont(9, QFont::Bold);
        const QRectF badge(tab.left() + 8 + lw + 4, tab.top() + 3, QFontMetricsF(badgeFont).horizontalAdvance(count) + 8, tab.height() - 6);
        painter.setPen(Qt::NoPen);
        painter.setBrush(footerAlpha(_ink, 0.15));
        painter.drawRoundedRect(badge, 6, 6);
        painter.setFont(badgeFont);
        painter.setPen(footerAlpha(_ink, 0.7));
        painter.drawText(badge, Qt::AlignCenter, count);
    }
    // Chevron: right while collapsed, down while expanded.
    painter.setPen(QPen(footerAlpha(_subtle, 0.6), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.translate(QPointF(_size.width() - 12, header.center().y()));
    if (!_expanded)
        painter.rotate(-90);
    painter.drawPolyline(QPolygonF{QPointF(-4, -2), QPointF(0, 2), QPointF(4, -2)});
    painter.resetTransform();
    painter.restore();
    if (!_expanded)
        return;
    painter.save();
    const qreal top = header.bottom();
    if (activeList().isEmpty()) {
        painter.setFont(footerFont(11, QFont::Normal, true));
        painter.setPen(footerAlpha(_subtle, 0.5));
        painter.drawText(QRectF(0, top + 12, _size.width(), 16), Qt::AlignLeft | Qt::AlignVCenter,
                         _direction == Direction::outgoing ? S::tr(QStringLiteral("No outgoing links"), QStringLiteral("暂无出站链接"))
                                                           : S::tr(QStringLiteral("No incoming links"), QStringLiteral("暂无入站链接")));
    } else {
        painter.setFont(footerFont(10));
        painter.setPen(footerAlpha(_ink, 0.4));
        painter.drawText(QRectF(0, top, _size.width(), 16), Qt::AlignLeft | Qt::AlignVCenter,
                         _direction == Direction::outgoing
                             ? S::tr(QStringLiteral("Notes referenced by this page"), QStringLiteral("此页引用的笔记"))
                             : S::tr(QStringLiteral("Notes referencing this page"), QStringLiteral("引用此页的笔记")));
        for (const auto& [entry, rect] : rows()) {
            QFont f = footerFont(13);
            f.setStrikeOut(!entry.exists);
            painter.setFont(f);
            painter.setPen(footerAlpha(_ink, entry.exists ? 0.85 : 0.45));
            QString text = entry.title;
            if (entry.blockId)
                text += QStringLiteral("  #") + *entry.blockId;
            painter.drawText(rect.adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             QFontMetricsF(f).elidedText(text, Qt::ElideRight, rect.width() - 16));
        }
    }
    painter.restore();
}

} // namespace zn
