#include "widgets/rich_editor/completion/wiki_link_list.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace zn {

namespace {

QString wikiCss(QColor c, qreal alpha)
{
    c.setAlphaF(float(alpha));
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 2);
}

} // namespace

QString WikiLinkList::iconNameFor(const std::optional<QString>& kind)
{
    if (!kind)
        return {};
    const QString& k = *kind;
    if (k.startsWith(QLatin1String("heading")))
        return QStringLiteral("tag");
    static const std::pair<const char*, const char*> table[] = {
        {"code", "code-context"},          {"list", "format-list-unordered"}, {"task", "checkbox"},
        {"table", "insert-table"},         {"math", "formula"},               {"blockquote", "format-text-blockquote"},
        {"image", "image-x-generic"},      {"attachment", "mail-attachment"}, {"hr", "insert-horizontal-rule"}};
    for (const auto& [name, icon] : table)
        if (k == QLatin1String(name))
            return QString::fromLatin1(icon);
    return QStringLiteral("text-plain");
}

WikiLinkList::WikiLinkList(Config config, QWidget* parent) : QFrame(parent), _config(std::move(config))
{
    setObjectName(QStringLiteral("wikiLinkList"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 4, 0, 4);
    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setFocusPolicy(Qt::NoFocus); // a click on a row must leave the editor focused
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    outer->addWidget(_scroll);
    rebuild();
}

void WikiLinkList::reconfigure(Config config)
{
    _config = std::move(config);
    rebuild();
}

void WikiLinkList::rebuild()
{
    setStyleSheet(QStringLiteral("#wikiLinkList { background: %1; border: 1px solid %2; border-radius: 14px; }")
                      .arg(_config.paperColor.name(), wikiCss(_config.inkColor, 0.14)));
    setFixedWidth(kMaxWidth);
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(4, 0, 4, 0);
    col->setSpacing(0);
    if (_config.loading && _config.rows.empty()) {
        auto* row = new QWidget(content);
        row->setFixedHeight(kRowHeight);
        auto* line = new QHBoxLayout(row);
        auto* ring = new QProgressBar(row);
        ring->setObjectName(QStringLiteral("wikiLoading"));
        ring->setRange(0, 0);
        ring->setTextVisible(false);
        ring->setFixedSize(48, 4);
        line->addStretch();
        line->addWidget(ring);
        line->addStretch();
        col->addWidget(row);
    }
    for (size_t i = 0; i < _config.rows.size(); ++i) {
        const WikiCompletion& c = _config.rows[i];
        const bool selected = int(i) == _config.selectedIndex;
        auto* row = new QWidget(content);
        row->setProperty("rowIndex", int(i));
        row->setFixedHeight(kRowHeight);
        row->setCursor(Qt::PointingHandCursor);
        row->setAttribute(Qt::WA_StyledBackground);
        row->setStyleSheet(selected ? QStringLiteral("background: %1; border-radius: 10px;").arg(wikiCss(_config.inkColor, 0.10))
                                    : QStringLiteral("background: transparent;"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(12, 4, 12, 4);
        line->setSpacing(10);
        if (const QString icon = iconNameFor(c.kind); !icon.isEmpty()) {
            auto* glyph = new QLabel(row);
            glyph->setFixedSize(18, 18);
            glyph->setPixmap(QIcon::fromTheme(icon).pixmap(18, 18));
            line->addWidget(glyph);
        }
        auto* label = new QLabel(row);
        label->setWordWrap(true);
        // Two lines at most, then an ellipsis.
        const QFontMetrics fm(label->font());
        const QString shown = fm.elidedText(c.label, Qt::ElideRight, (kMaxWidth - 70) * 2);
        label->setText(shown);
        label->setMaximumHeight(fm.lineSpacing() * 2 + 4);
        label->setStyleSheet(QStringLiteral("color: %1; font-size: 13px; font-weight: %2; background: transparent;")
                                 .arg(wikiCss(_config.inkColor, 1.0))
                                 .arg(selected ? 600 : 400));
        line->addWidget(label, 1);
        row->installEventFilter(this);
        col->addWidget(row);
    }
    col->addStretch();
    if (QWidget* old = _scroll->takeWidget())
        old->deleteLater();
    _scroll->setWidget(content);
    const int rows = _config.loading && _config.rows.empty() ? 1 : std::max<int>(1, int(_config.rows.size()));
    _scroll->setFixedHeight(std::min(rows * kRowHeight, kMaxHeight - 8));
    adjustSize();
}

void WikiLinkList::scrollToSelected()
{
    QScrollBar* bar = _scroll->verticalScrollBar();
    const int top = _config.selectedIndex * kRowHeight;
    const int viewport = _scroll->viewport()->height();
    if (top < bar->value())
        bar->setValue(top);
    else if (top + kRowHeight > bar->value() + viewport)
        bar->setValue(top + kRowHeight - viewport);
}

bool WikiLinkList::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const QVariant index = watched->property("rowIndex");
        if (index.isValid() && _config.onChoose) {
            const auto onChoose = _config.onChoose;
            onChoose(index.toInt());
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace zn
