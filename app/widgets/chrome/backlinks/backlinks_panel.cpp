#include "widgets/chrome/backlinks/backlinks_panel.h"
#include "utils/css_color.h"

#include "l10n/s.h"
#include "theme/design_tokens.h"
#include "utils/color_utils.h"
#include "widgets/chrome/menu/chrome_glyphs.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace zn {
namespace {
QLabel* textLabel(const QString& s, int px, quint32 color, QWidget* parent, const QString& extra = {})
{
    auto* l = new QLabel(s, parent);
    l->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; background: transparent; %3").arg(cssHexArgb(color)).arg(px).arg(extra));
    return l;
}
} // namespace

std::optional<SnippetRuns> snippetRuns(const QString& context, const QString& title)
{
    if (title.isEmpty())
        return std::nullopt;
    const int at = int(context.toLower().indexOf(title.toLower()));
    if (at < 0)
        return std::nullopt;
    return SnippetRuns{context.left(at), context.mid(at, title.size()), context.mid(at + title.size())};
}

QString shortBlockId(const QString& blockId)
{
    return blockId.size() > 8 ? blockId.left(8) + QChar(0x2026) : blockId;
}

BacklinksPanel::BacklinksPanel(BacklinksPanelConfig config, QWidget* parent) : QWidget(parent), _config(std::move(config))
{
    setObjectName(QStringLiteral("backlinksPanel"));
    _paper = KXcolorFromHex(_config.paperColorHex);
    _ink = KXgetHighContrastInkColor(_paper);
    _subtle = KXgetSubtleInkColor(_paper);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 4, 12, 6);
    column->setSpacing(2);

    _header = new QWidget(this);
    _header->setObjectName(QStringLiteral("backlinksHeader"));
    _header->setCursor(Qt::PointingHandCursor);
    _header->installEventFilter(this);
    auto* hl = new QHBoxLayout(_header);
    hl->setContentsMargins(0, 4, 0, 4);
    hl->setSpacing(6);
    hl->addWidget(textLabel(chromeGlyph(QStringLiteral("link")), 14, KXwithOpacity(_subtle, 0.6), _header));
    _inTab = new QToolButton(_header);
    _outTab = new QToolButton(_header);
    for (auto* b : {_inTab, _outTab}) {
        b->setCursor(Qt::PointingHandCursor);
        hl->addWidget(b);
    }
    connect(_inTab, &QToolButton::clicked, this, [this] { setDirection(LinkDirection::incoming); });
    connect(_outTab, &QToolButton::clicked, this, [this] { setDirection(LinkDirection::outgoing); });
    hl->addStretch();
    _chevron = textLabel(QString(), 14, KXwithOpacity(_subtle, 0.6), _header);
    hl->addWidget(_chevron);
    column->addWidget(_header);

    _body = new QWidget(this);
    _bodyLayout = new QVBoxLayout(_body);
    _bodyLayout->setContentsMargins(0, 0, 0, 0);
    _bodyLayout->setSpacing(0);
    column->addWidget(_body);

    if (_config.source)
        connect(_config.source, &BacklinkSource::changed, this, &BacklinksPanel::rebuild);
    rebuild();
}

bool BacklinksPanel::outgoingWarns() const
{
    return std::any_of(_outgoing.begin(), _outgoing.end(), [](const LinkEntry& e) { return !e.exists; });
}

void BacklinksPanel::paintEvent(QPaintEvent*)
{
    if (isEmptyStrip())
        return;
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(KXwithOpacity(_paper, 0.015)));
    p.fillRect(QRect(0, 0, width(), 1), QColor::fromRgba(KXwithOpacity(_subtle, 0.25)));
}

bool BacklinksPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (auto it = _targets.find(watched); it != _targets.end()) {
        const bool click = event->type() == QEvent::MouseButtonRelease;
        const bool key = event->type() == QEvent::KeyPress &&
                         (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                          static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space);
        if ((click || key) && _config.onOpenNote) {
            const NoteRef target = it.value();
            _config.onOpenNote(target);
            return true;
        }
    }
    if (watched == _header && event->type() == QEvent::MouseButtonRelease) {
        _expanded = !_expanded;
        rebuild();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void BacklinksPanel::setDirection(LinkDirection d)
{
    _direction = d;
    _expanded = true;
    rebuild();
}

void BacklinksPanel::rebuild()
{
    _incoming.clear();
    _outgoing.clear();
    if (_config.source && _config.note && _config.noteIdFromPath) {
        _incoming = incomingLinks(*_config.source, *_config.note, _config.allNotes, _config.noteIdFromPath);
        _outgoing = outgoingLinks(*_config.source, *_config.note, _config.allNotes, _config.noteIdFromPath);
    }
    if (isEmptyStrip()) {
        // No links either way: the strip takes no room at all.
        _header->hide();
        _body->hide();
        setFixedHeight(0);
        update();
        return;
    }
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    _header->show();
    const quint32 label = KXwithOpacity(_ink, 0.7);
    auto styleTab = [&](QToolButton* b, const QString& name, int count, bool current, bool warn) {
        QString chip = QString::number(count);
        if (warn)
            chip = chromeGlyph(QStringLiteral("warning")) + QStringLiteral(" ") + chip;
        b->setText(name + QStringLiteral("  ") + chip);
        b->setProperty("warning", warn);
        b->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-size: 10px; font-weight: %2; border: none;"
                                        " border-radius: 6px; padding: 2px 8px; background: %3; }")
                             .arg(cssHexArgb(warn ? KXStatusColor::warning(_config.scheme, _paper, 4.5) : label))
                             .arg(current ? 600 : 400)
                             .arg(cssHexArgb(KXwithOpacity(_ink, current ? 0.12 : 0.06))));
    };
    styleTab(_inTab, S::tr(QStringLiteral("Incoming"), QStringLiteral("入站")), int(_incoming.size()),
             _direction == LinkDirection::incoming, false);
    styleTab(_outTab, S::tr(QStringLiteral("Outgoing"), QStringLiteral("出站")), int(_outgoing.size()),
             _direction == LinkDirection::outgoing, outgoingWarns());
    _chevron->setText(chromeGlyph(_expanded ? QStringLiteral("arrow_down") : QStringLiteral("arrow_right")));
    rebuildBody();
    updateGeometry();
    if (isWindow())
        adjustSize();
    update();
}

void BacklinksPanel::rebuildBody()
{
    _targets.clear();
    qDeleteAll(_body->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    _rows.clear();
    if (!_expanded) {
        _body->hide();
        return;
    }
    _body->show();
    const bool in = _direction == LinkDirection::incoming;
    _bodyLayout->addWidget(textLabel(in ? S::tr(QStringLiteral("Notes referencing this page"), QStringLiteral("引用此页的笔记"))
                                   : S::tr(QStringLiteral("Notes referenced by this page"), QStringLiteral("此页引用的笔记")),
                                10, KXwithOpacity(_ink, 0.4), _body));
    const QList<LinkEntry>& list = in ? _incoming : _outgoing;
    if (list.isEmpty()) {
        auto* empty = textLabel(in ? S::tr(QStringLiteral("No incoming links"), QStringLiteral("暂无入站链接"))
                              : S::tr(QStringLiteral("No outgoing links"), QStringLiteral("暂无出站链接")),
                           11, KXwithOpacity(_ink, 0.3), _body, QStringLiteral("font-style: italic;"));
        empty->setObjectName(QStringLiteral("linksEmpty"));
        _bodyLayout->addWidget(empty);
        return;
    }
    for (const auto& e : list) {
        QWidget* row = buildRow(e);
        _rows << row;
        _bodyLayout->addWidget(row);
    }
}

QWidget* BacklinksPanel::buildRow(const LinkEntry& entry)
{
    auto* row = new QWidget(_body);
    row->setObjectName(QStringLiteral("linkRow"));
    row->setAttribute(Qt::WA_StyledBackground);
    row->setStyleSheet(QStringLiteral("#linkRow:hover { background: %1; border-radius: 4px; }").arg(cssHexArgb(KXwithOpacity(_ink, 0.05))));
    auto* rl = new QHBoxLayout(row);
    rl->setContentsMargins(4, 3, 4, 3);
    rl->setSpacing(6);
    const quint32 warnInk = KXStatusColor::warning(_config.scheme, _paper, 3.0);
    auto* dot = textLabel(QStringLiteral("●"), 5, entry.exists ? KXwithOpacity(_subtle, 0.6) : warnInk, row);
    rl->addWidget(dot, 0, Qt::AlignTop);
    auto* col = new QVBoxLayout;
    col->setSpacing(1);
    auto* first = new QHBoxLayout;
    first->setSpacing(6);
    QString title = entry.title.isEmpty() ? S::tr(QStringLiteral("Untitled"), QStringLiteral("无标题")) : entry.title;
    const quint32 titleColor = KXwithOpacity(_ink, entry.exists ? 0.9 : 0.45);
    auto* t = textLabel(title, 11, titleColor, row, entry.exists ? QString() : QStringLiteral("text-decoration: line-through;"));
    t->setObjectName(QStringLiteral("linkTitle"));
    first->addWidget(t);
    if (entry.blockId) {
        auto* chip = textLabel(QStringLiteral("# ") + shortBlockId(*entry.blockId), 9, KXwithOpacity(_ink, 0.5), row,
                          QStringLiteral("font-family: monospace; border-radius: 4px; padding: 0 4px; background: %1;")
                              .arg(cssHexArgb(KXwithOpacity(_ink, 0.08))));
        chip->setObjectName(QStringLiteral("blockChip"));
        first->addWidget(chip);
    }
    if (!entry.exists) {
        const quint32 tint = KXwithOpacity(KXStatusColor::warningBase(_config.scheme), 0.15);
        auto* chip = textLabel(S::tr(QStringLiteral("Not Created"), QStringLiteral("未创建")), 9,
                          KXStatusColor::warning(_config.scheme, KXalphaBlend(tint, _paper)), row,
                          QStringLiteral("border-radius: 4px; padding: 0 4px; background: %1;").arg(cssHexArgb(tint)));
        chip->setObjectName(QStringLiteral("notCreatedChip"));
        first->addWidget(chip);
    }
    first->addStretch();
    col->addLayout(first);
    if (_direction == LinkDirection::incoming && entry.context && !entry.context->isEmpty()) {
        const QString noteTitle = _config.note ? _config.note->title() : QString();
        auto* snippet = new QLabel(row);
        snippet->setObjectName(QStringLiteral("linkContext"));
        snippet->setWordWrap(true);
        snippet->setTextFormat(Qt::RichText);
        snippet->setMaximumHeight(snippet->fontMetrics().lineSpacing() * 2 + 4); // two lines at most
        const QString base = QStringLiteral("color: %1; font-size: 10px;").arg(cssHexArgb(KXwithOpacity(_ink, 0.4)));
        if (auto runs = snippetRuns(*entry.context, noteTitle)) {
            snippet->setText(QStringLiteral("<span style=\"%1\">%2<span style=\"color: %3; font-weight: 600; background: %4;\">%5</span>%6</span>")
                                 .arg(base, runs->before.toHtmlEscaped(), cssHexArgb(KXwithOpacity(_ink, 0.6)),
                                      cssHexArgb(KXwithOpacity(_ink, 0.06)), runs->match.toHtmlEscaped(),
                                      runs->after.toHtmlEscaped()));
        } else {
            snippet->setText(QStringLiteral("<span style=\"%1\">%2</span>").arg(base, entry.context->toHtmlEscaped()));
        }
        col->addWidget(snippet);
    }
    rl->addLayout(col, 1);
    if (entry.exists && entry.note) {
        rl->addWidget(textLabel(chromeGlyph(entry.blockId ? QStringLiteral("gps_fixed") : QStringLiteral("login")), 12,
                           KXwithOpacity(KXwithOpacity(_subtle, 0.6), 0.3), row));
        row->setCursor(Qt::PointingHandCursor);
        row->setFocusPolicy(Qt::TabFocus);
        row->setAccessibleName(title);
        row->installEventFilter(this);
        _targets.insert(row, entry.note);
    }
    return row;
}

} // namespace zn
