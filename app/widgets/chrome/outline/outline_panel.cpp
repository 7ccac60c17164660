#include "widgets/chrome/outline/outline_panel.h"
#include "utils/css_color.h"

#include "core/outline/outline_helper.h"
#include "l10n/s.h"
#include "models/note_kind.h"
#include "theme/color_scheme.h"
#include "theme/design_tokens.h"
#include "utils/color_utils.h"
#include "utils/log_categories.h"
#include "widgets/chrome/menu/chrome_glyphs.h"
#include "widgets/chrome/outline/side_panel_format.h"
#include "widgets/chrome/toast/app_toast.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace zn {
namespace {

QColor outlineColor(quint32 argb) { return QColor::fromRgba(argb); }

double opacityForLevel(int level)
{
    switch (level) {
    case 1: return 0.95;
    case 2: return 0.85;
    case 3: return 0.7;
    default: return 0.6;
    }
}

QFont::Weight weightForLevel(int level)
{
    switch (level) {
    case 1: return QFont::Bold;
    case 2: return QFont::DemiBold;
    case 3: return QFont::Medium;
    default: return QFont::Normal;
    }
}

QLabel* label(const QString& text, int px, quint32 color, QWidget* parent, int weight = 400)
{
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3; background: transparent;")
                         .arg(cssHexArgb(color))
                         .arg(px)
                         .arg(weight));
    return l;
}

QScrollArea* scrollPage(QWidget* parent)
{
    auto* s = new QScrollArea(parent);
    s->setFrameShape(QFrame::NoFrame);
    s->setWidgetResizable(true);
    s->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    s->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    return s;
}

struct FileStat {
    bool ok = false;
    QString error;
    qint64 size = 0;
    QDateTime changed;
    QDateTime modified;
};

} // namespace

OutlineHeadingRow::OutlineHeadingRow(const OutlineItem& item, int depth, bool hasChildren, bool collapsed,
                                     bool current, quint32 text, quint32 accent, QWidget* parent)
    : QWidget(parent), _item(item), _depth(depth), _hasChildren(hasChildren), _collapsed(collapsed),
      _current(current), _text(text), _accent(accent)
{
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(30);
    setToolTip(item.text);
    setAccessibleName(item.text);
}

QRect OutlineHeadingRow::toggleRect() const { return {3 + _depth * 14 + 8, (height() - 20) / 2, 20, 20}; }

void OutlineHeadingRow::enterEvent(QEnterEvent*)
{
    _hovered = true;
    update();
}

void OutlineHeadingRow::leaveEvent(QEvent*)
{
    _hovered = false;
    update();
}

void OutlineHeadingRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    if (_hasChildren && toggleRect().contains(event->position().toPoint()))
        Q_EMIT toggled(_item.offset);
    else
        Q_EMIT jump(_item.offset);
}

void OutlineHeadingRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (_current)
        p.fillRect(rect(), outlineColor(KXwithOpacity(_accent, 0.10)));
    else if (_hovered)
        p.fillRect(rect(), outlineColor(KXwithOpacity(_text, 0.05)));
    if (_current)
        p.fillRect(QRect(0, (height() - 16) / 2, 3, 16), outlineColor(_accent));
    const QRect toggle = toggleRect();
    if (_hasChildren) {
        QFont f = font();
        f.setPixelSize(13);
        p.setFont(f);
        p.setPen(outlineColor(KXwithOpacity(_text, 0.6)));
        p.drawText(toggle, Qt::AlignCenter, chromeGlyph(_collapsed ? QStringLiteral("arrow_right") : QStringLiteral("arrow_down")));
    }
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(_current ? QFont::DemiBold : weightForLevel(_item.level));
    p.setFont(f);
    p.setPen(outlineColor(_current ? _accent : KXwithOpacity(_text, opacityForLevel(_item.level))));
    const int x = toggle.right() + 4;
    p.drawText(QRect(x, 0, width() - x - 8, height()), Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(_item.text, Qt::ElideRight, width() - x - 8));
}

OutlinePanel::OutlinePanel(OutlinePanelConfig config, QWidget* parent)
    : QWidget(parent), _config(std::move(config)), _tab(_config.initialTab)
{
    setObjectName(QStringLiteral("outlinePanel"));
    setFixedWidth(kWidth);
    _paper = KXcolorFromHex(_config.paperColorHex);
    _dark = KXluminance(_paper) < 0.5;
    _text = _dark ? KXwithOpacity(0xFFFFFFFFu, 0.9) : 0xDD000000u;
    _accent = _dark ? 0xFF82B1FFu : palette().color(QPalette::Highlight).rgba();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 0, 0, 0); // the hairline on the left
    column->setSpacing(0);
    buildTabBar(column);
    _stack = new QStackedWidget(this);
    _outlineView = scrollPage(_stack);
    _infoView = scrollPage(_stack);
    _backlinksView = scrollPage(_stack);
    _stack->addWidget(_outlineView);
    _stack->addWidget(_infoView);
    _stack->addWidget(_backlinksView);
    _stack->setCurrentIndex(int(_tab)); // the view of the tab it was opened on
    column->addWidget(_stack, 1);

    rebuildOutline();
    rebuildInfo();
    rebuildBacklinks();
    refreshTabs();
    if (_config.backlinks) {
        connect(_config.backlinks, &BacklinkSource::changed, this, [this] {
            rebuildBacklinks();
            refreshTabs();
        });
    }
    loadFileStat();
}

QString OutlinePanel::noteId(const NoteEntry& n) const
{
    return _config.useIdFromPath && _config.noteIdFromPath ? _config.noteIdFromPath(n.filePath) : n.filePath;
}

void OutlinePanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), outlineColor(_paper));
    p.fillRect(QRect(0, 0, 1, height()), outlineColor(KXwithOpacity(_text, 0.08)));
}

void OutlinePanel::buildTabBar(QVBoxLayout* column)
{
    auto* bar = new QWidget(this);
    bar->setFixedHeight(48);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const struct {
        SideBarTab tab;
        QString text;
        QString icon;
    } tabs[] = {
        {SideBarTab::outline, S::tr(QStringLiteral("Outline"), QStringLiteral("大纲")), QStringLiteral("list")},
        {SideBarTab::info, S::tr(QStringLiteral("Info"), QStringLiteral("属性")), QStringLiteral("info")},
        {SideBarTab::backlinks, QString(), QStringLiteral("link")},
    };
    for (const auto& t : tabs) {
        auto* b = new QToolButton(bar);
        b->setCheckable(true);
        b->setAutoExclusive(true);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        b->setProperty("tabText", t.text);
        b->setProperty("tabIcon", t.icon);
        const SideBarTab tab = t.tab;
        connect(b, &QToolButton::clicked, this, [this, tab] { setCurrentTab(tab); });
        _tabs[int(t.tab)] = b;
        row->addWidget(b, 1);
    }
    _tabs[int(SideBarTab::backlinks)]->setToolTip(S::tr(QStringLiteral("Backlinks"), QStringLiteral("反向链接")));
    auto* close = new QToolButton(bar);
    close->setObjectName(QStringLiteral("closeSidebar"));
    close->setText(chromeGlyph(QStringLiteral("clear")));
    close->setFixedWidth(40);
    close->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    close->setToolTip(S::tr(QStringLiteral("Close Sidebar"), QStringLiteral("关闭侧边栏")));
    close->setAccessibleName(close->toolTip());
    close->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; background: transparent; }").arg(cssHexArgb(KXwithOpacity(_text, 0.6))));
    connect(close, &QToolButton::clicked, this, [this] {
        if (_config.onClose)
            _config.onClose();
    });
    row->addWidget(close);
    column->addWidget(bar);
}

void OutlinePanel::refreshTabs()
{
    int badge = 0;
    if (_config.backlinks && _config.backlinks->isInitialized() && _config.note)
        badge = _config.backlinks->inDegree(noteId(*_config.note));
    for (int i = 0; i < 3; ++i) {
        QToolButton* b = _tabs[i];
        const bool current = int(_tab) == i;
        b->setChecked(current);
        QString text = chromeGlyph(b->property("tabIcon").toString());
        const QString name = b->property("tabText").toString();
        if (!name.isEmpty())
            text += QStringLiteral(" ") + name;
        if (i == int(SideBarTab::backlinks) && badge > 0)
            text += QStringLiteral("  %1").arg(badge);
        b->setText(text);
        b->setProperty("badge", badge);
        const quint32 ink = current ? _accent : KXwithOpacity(_text, 0.5);
        b->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-size: 13px; font-weight: %2; border: none;"
                                        " border-bottom: %3px solid %4; background: transparent; }")
                             .arg(cssHexArgb(ink))
                             .arg(current ? 700 : 400)
                             .arg(current ? 2 : 1)
                             .arg(cssHexArgb(current ? _accent : KXwithOpacity(_text, 0.08))));
    }
}

QToolButton* OutlinePanel::tabButton(SideBarTab tab) const { return _tabs[int(tab)]; }

QWidget* OutlinePanel::currentView() const { return _stack->currentWidget(); }

void OutlinePanel::setCurrentTab(SideBarTab tab)
{
    _tab = tab;
    _stack->setCurrentIndex(int(tab));
    refreshTabs();
}

void OutlinePanel::setOutline(const QList<OutlineItem>& outline)
{
    if (outline == _config.outline)
        return;
    _config.outline = outline;
    rebuildOutline();
}

void OutlinePanel::setCaretOffset(int caretOffset)
{
    if (caretOffset == _config.caretOffset)
        return;
    _config.caretOffset = caretOffset;
    rebuildOutline();
}

QList<OutlineHeadingRow*> OutlinePanel::headingRows() const
{
    return _outlineView->widget() ? _outlineView->widget()->findChildren<OutlineHeadingRow*>() : QList<OutlineHeadingRow*>{};
}

void OutlinePanel::rebuildOutline()
{
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 4, 0, 8);
    col->setSpacing(0);
    _collapseAll = nullptr;
    if (_config.outline.isEmpty()) {
        col->addStretch();
        auto* icon = label(chromeGlyph(QStringLiteral("short_text")), 48, KXwithOpacity(_text, 0.1), page);
        icon->setAlignment(Qt::AlignCenter);
        col->addWidget(icon);
        auto* empty = label(S::tr(QStringLiteral("No Headings"), QStringLiteral("暂无标题")), 13, KXwithOpacity(_text, 0.4), page);
        empty->setObjectName(QStringLiteral("outlineEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        col->addWidget(empty);
        col->addStretch();
        _outlineView->setWidget(page);
        return;
    }
    const auto roots = OutlineHelper::buildTree(_config.outline);
    const auto rows = OutlineHelper::flattenVisible(roots, _collapsed);
    const std::optional<int> current = OutlineHelper::currentHeadingOffset(_config.outline, _config.caretOffset);

    auto* tools = new QHBoxLayout;
    tools->setContentsMargins(8, 0, 8, 0);
    tools->addStretch();
    _collapseAll = new QToolButton(page);
    _collapseAll->setObjectName(QStringLiteral("collapseAll"));
    const bool none = _collapsed.isEmpty();
    _collapseAll->setText(chromeGlyph(none ? QStringLiteral("unfold_less") : QStringLiteral("unfold_more")));
    _collapseAll->setToolTip(none ? S::tr(QStringLiteral("Collapse All"), QStringLiteral("全部折叠"))
                                  : S::tr(QStringLiteral("Expand All"), QStringLiteral("全部展开")));
    _collapseAll->setAccessibleName(_collapseAll->toolTip());
    _collapseAll->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-size: 16px; border: none; background: transparent; }")
                                    .arg(cssHexArgb(KXwithOpacity(_text, 0.6))));
    connect(_collapseAll, &QToolButton::clicked, this, [this, none] {
        if (none)
            _collapsed = OutlineHelper::parentOffsets(OutlineHelper::buildTree(_config.outline));
        else
            _collapsed.clear();
        QMetaObject::invokeMethod(this, [this] { rebuildOutline(); }, Qt::QueuedConnection);
    });
    tools->addWidget(_collapseAll);
    col->addLayout(tools);

    for (const FlatRow& r : rows) {
        const OutlineItem& item = r.node->item;
        auto* row = new OutlineHeadingRow(item, r.depth, !r.node->children.empty(), _collapsed.contains(item.offset),
                                          current && *current == item.offset, _text, _accent, page);
        connect(row, &OutlineHeadingRow::toggled, this, [this](int offset) {
            if (!_collapsed.remove(offset))
                _collapsed.insert(offset);
            QMetaObject::invokeMethod(this, [this] { rebuildOutline(); }, Qt::QueuedConnection);
        });
        connect(row, &OutlineHeadingRow::jump, this, [this](int offset) {
            if (_config.onJumpToHeading)
                _config.onJumpToHeading(offset);
        });
        col->addWidget(row);
    }
    col->addStretch();
    const int scroll = _outlineView->widget() ? _outlineView->verticalScrollBar()->value() : 0;
    _outlineView->setWidget(page);
    _outlineView->verticalScrollBar()->setValue(scroll);
}

void OutlinePanel::rebuildInfo()
{
    if (!_config.note)
        return;
    NoteEntry& note = *_config.note;
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(16, 12, 16, 16);
    col->setSpacing(6);
    auto heading = [&](const QString& text) {
        col->addSpacing(6);
        col->addWidget(label(text, 12, _accent, page, 700));
    };
    auto rule = [&] {
        auto* line = new QWidget(page);
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background: %1;").arg(cssHexArgb(KXwithOpacity(_text, 0.08))));
        col->addSpacing(6);
        col->addWidget(line);
    };
    auto infoRow = [&](const QString& name, QWidget* value) {
        col->addWidget(label(name, 12, KXwithOpacity(_text, 0.5), page));
        col->addWidget(value);
    };
    auto value = [&](const QString& text, bool selectable = false, int px = 13, bool mono = false) {
        auto* l = label(text, px, KXwithOpacity(_text, 0.9), page, 500);
        if (mono)
            l->setStyleSheet(l->styleSheet() + QStringLiteral("font-family: monospace;"));
        l->setWordWrap(true);
        if (selectable)
            l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };

    heading(S::tr(QStringLiteral("Quick Actions"), QStringLiteral("快速操作")));
    auto* chips = new QHBoxLayout;
    auto chip = [&](const QString& name, const QString& text, const QString& icon, bool active, quint32 activeColor,
                    const char* key) {
        auto* b = new QPushButton(chromeGlyph(icon) + QStringLiteral(" ") + text, page);
        b->setObjectName(name);
        b->setCursor(Qt::PointingHandCursor);
        const quint32 ink = active ? activeColor : KXwithOpacity(_text, 0.4);
        b->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 0.5px solid %3; border-radius: 8px;"
                                        " font-size: 12px; font-weight: 600; padding: 4px 10px; }")
                             .arg(cssHexArgb(ink), cssHexArgb(active ? KXwithOpacity(activeColor, 0.1) : KXwithOpacity(_text, 0.05)),
                                  cssHexArgb(KXwithOpacity(ink, 0.3))));
        const QString k = QLatin1String(key);
        connect(b, &QPushButton::clicked, this, [this, k] {
            if (!_config.note)
                return;
            NoteMeta& m = _config.note->meta;
            if (k == QLatin1String("pinned"))
                m.pinned = !m.pinned;
            else
                m.hidden = !m.hidden;
            QMetaObject::invokeMethod(this, [this] { rebuildInfo(); }, Qt::QueuedConnection);
            if (_config.onMetaChanged)
                _config.onMetaChanged();
        });
        chips->addWidget(b);
    };
    chip(QStringLiteral("pinChip"),
         note.meta.pinned ? S::tr(QStringLiteral("Pinned"), QStringLiteral("已置顶")) : S::tr(QStringLiteral("Not Pinned"), QStringLiteral("未置顶")),
         QStringLiteral("push_pin"), note.meta.pinned, 0xFFFF9800u, "pinned");
    chip(QStringLiteral("hiddenChip"),
         note.meta.hidden ? S::tr(QStringLiteral("Hidden"), QStringLiteral("已隐藏")) : S::tr(QStringLiteral("Visible"), QStringLiteral("可见")),
         note.meta.hidden ? QStringLiteral("visibility_off") : QStringLiteral("visibility"), note.meta.hidden, 0xFF9E9E9Eu,
         "hidden");
    chips->addStretch();
    col->addLayout(chips);

    rule();
    auto* title = label(note.title(), 15, KXwithOpacity(_text, 0.9), page, 700);
    title->setObjectName(QStringLiteral("infoTitle"));
    title->setWordWrap(true);
    title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    infoRow(S::tr(QStringLiteral("Title"), QStringLiteral("标题")), title);
    infoRow(S::tr(QStringLiteral("Type"), QStringLiteral("类型")), value(noteKindName(note.meta.kind).toUpper()));
    const QStringList tags = note.meta.deriveTagsFromV2();
    if (!tags.isEmpty()) {
        auto* tagRow = new QWidget(page);
        auto* tl = new QHBoxLayout(tagRow);
        tl->setContentsMargins(0, 0, 0, 0);
        for (const QString& t : tags) {
            auto* c = label(t, 11, KXwithOpacity(_text, 0.8), tagRow);
            c->setStyleSheet(c->styleSheet() + QStringLiteral("background: %1; border-radius: 6px; padding: 2px 6px;")
                                                   .arg(cssHexArgb(KXwithOpacity(_text, 0.05))));
            tl->addWidget(c);
        }
        tl->addStretch();
        infoRow(S::tr(QStringLiteral("Tags"), QStringLiteral("标签")), tagRow);
    }

    rule();
    heading(S::tr(QStringLiteral("Statistics"), QStringLiteral("统计")));
    auto* stats = new QHBoxLayout;
    auto* size = value(formatFileSize(_fileSize), false, 11, true);
    size->setObjectName(QStringLiteral("infoSize"));
    auto* words = value(QString::number(note.text().size()), false, 11, true);
    auto* left = new QVBoxLayout;
    left->addWidget(label(S::tr(QStringLiteral("Size"), QStringLiteral("大小")), 12, KXwithOpacity(_text, 0.5), page));
    left->addWidget(size);
    auto* right = new QVBoxLayout;
    right->addWidget(label(S::tr(QStringLiteral("Word Count (Est)"), QStringLiteral("字数 (Est)")), 12, KXwithOpacity(_text, 0.5), page));
    right->addWidget(words);
    stats->addLayout(left);
    stats->addLayout(right);
    col->addLayout(stats);
    infoRow(S::tr(QStringLiteral("Physical Path"), QStringLiteral("物理路径")), value(note.filePath, true, 10, true));

    rule();
    heading(S::tr(QStringLiteral("Time Information"), QStringLiteral("时间信息")));
    auto msTime = [](std::optional<qint64> ms) -> std::optional<QDateTime> {
        if (!ms)
            return std::nullopt;
        return QDateTime::fromMSecsSinceEpoch(*ms);
    };
    if (note.meta.createdMs)
        infoRow(S::tr(QStringLiteral("Created At"), QStringLiteral("创建时间")), value(formatPanelDate(msTime(note.meta.createdMs))));
    infoRow(S::tr(QStringLiteral("Last Modified"), QStringLiteral("上次修改")), value(formatPanelDate(msTime(note.meta.updatedMs))));
    if (!note.meta.createdMs)
        infoRow(S::tr(QStringLiteral("System Created"), QStringLiteral("系统创建")), value(formatPanelDate(_fileChanged)));
    infoRow(S::tr(QStringLiteral("Final Modified"), QStringLiteral("最后修改")), value(formatPanelDate(_fileModified)));

    rule();
    heading(S::tr(QStringLiteral("Security Status"), QStringLiteral("安全状态")));
    auto* box = new QWidget(page);
    box->setObjectName(QStringLiteral("securityBox"));
    box->setStyleSheet(QStringLiteral("#securityBox { background: %1; border: 1px solid %2; border-radius: 8px; }")
                           .arg(cssHexArgb(KXwithOpacity(_text, 0.03)), cssHexArgb(KXwithOpacity(_text, 0.08))));
    auto* bl = new QVBoxLayout(box);
    ColorScheme scheme;
    scheme.dark = _dark;
    const quint32 ok = KXStatusColor::success(scheme, _paper);
    auto* storage = new QHBoxLayout;
    storage->addWidget(label(chromeGlyph(QStringLiteral("lock")), 14, KXStatusColor::success(scheme, _paper, 3.0), box));
    storage->addWidget(label(S::tr(QStringLiteral("Storage Encrypted"), QStringLiteral("存储加密")), 12, KXwithOpacity(_text, 0.9), box), 1);
    storage->addWidget(label(QStringLiteral("ON"), 12, ok, box, 700));
    bl->addLayout(storage);
    auto* lockRow = new QHBoxLayout;
    lockRow->addWidget(label(chromeGlyph(note.meta.hasNp ? QStringLiteral("lock") : QStringLiteral("lock_open")), 14,
                             note.meta.hasNp ? 0xFFFF9800u : KXwithOpacity(_text, 0.3), box));
    lockRow->addWidget(label(S::tr(QStringLiteral("Note Lock"), QStringLiteral("独立密码")), 12, KXwithOpacity(_text, 0.9), box), 1);
    auto* lockSwitch = new QCheckBox(box);
    lockSwitch->setObjectName(QStringLiteral("noteLockSwitch"));
    lockSwitch->setChecked(note.meta.hasNp);
    lockSwitch->setAccessibleName(S::tr(QStringLiteral("Note Lock"), QStringLiteral("独立密码")));
    connect(lockSwitch, &QCheckBox::clicked, this, [this, lockSwitch] {
        // The note password belongs to the security flow; the switch only shows it.
        lockSwitch->setChecked(_config.note && _config.note->meta.hasNp);
        if (auto* toast = AppToast::of(this))
            toast->showLegacySnackBar({S::tr(QStringLiteral("Modifying note lock requires security module"),
                                             QStringLiteral("修改独立密码功能需调用安全模块")),
                                       std::nullopt, {}});
    });
    lockRow->addWidget(lockSwitch);
    bl->addLayout(lockRow);
    col->addWidget(box);

    if (note.meta.enc && (!note.meta.alg.isEmpty() || !note.meta.salt.isEmpty())) {
        auto* tech = new QToolButton(page);
        tech->setText(S::tr(QStringLiteral("Technical Parameters"), QStringLiteral("技术参数")));
        tech->setCheckable(true);
        tech->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-size: 12px; border: none; background: transparent; }")
                                .arg(cssHexArgb(KXwithOpacity(_text, 0.6))));
        auto* params = new QWidget(page);
        auto* pl = new QVBoxLayout(params);
        pl->setContentsMargins(0, 0, 0, 0);
        if (!note.meta.alg.isEmpty())
            pl->addWidget(value(QStringLiteral("ALG  ") + note.meta.alg, true, 11, true));
        if (!note.meta.salt.isEmpty())
            pl->addWidget(value(QStringLiteral("SALT  ") + note.meta.salt, true, 11, true));
        params->setVisible(false);
        connect(tech, &QToolButton::toggled, params, &QWidget::setVisible);
        col->addWidget(tech);
        col->addWidget(params);
    }
    col->addStretch();
    _infoView->setWidget(page);
}

void OutlinePanel::rebuildBacklinks()
{
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(12, 12, 12, 12);
    col->setSpacing(2);
    QStringList sources;
    if (_config.backlinks && _config.note)
        sources = distinctBacklinkSources(*_config.backlinks, noteId(*_config.note));
    if (sources.isEmpty()) {
        col->addStretch();
        auto* icon = label(chromeGlyph(QStringLiteral("link_off")), 48, KXwithOpacity(_text, 0.1), page);
        icon->setAlignment(Qt::AlignCenter);
        col->addWidget(icon);
        auto* t = label(S::tr(QStringLiteral("No Backlinks"), QStringLiteral("暂无反向链接")), 13, KXwithOpacity(_text, 0.4), page);
        t->setObjectName(QStringLiteral("backlinksEmpty"));
        t->setAlignment(Qt::AlignCenter);
        col->addWidget(t);
        auto* s = label(S::tr(QStringLiteral("References from other notes will appear here"),
                              QStringLiteral("其他笔记引用此页时会显示在这里")),
                        11, KXwithOpacity(_text, 0.3), page);
        s->setAlignment(Qt::AlignCenter);
        s->setWordWrap(true);
        col->addWidget(s);
        col->addStretch();
        _backlinksView->setWidget(page);
        return;
    }
    auto* count = label(chromeGlyph(QStringLiteral("link")) + QStringLiteral(" ") + QString::number(sources.size()) +
                            S::tr(QStringLiteral(" notes reference this page"), QStringLiteral(" 篇笔记引用了此页")),
                        12, KXwithOpacity(_text, 0.6), page);
    count->setObjectName(QStringLiteral("backlinksCount"));
    col->addWidget(count);
    col->addSpacing(6);
    auto idFromPath = [this](const QString& p) {
        return _config.useIdFromPath && _config.noteIdFromPath ? _config.noteIdFromPath(p) : p;
    };
    for (const QString& id : sources) {
        const NoteRef target = findNoteById(_config.allNotes, id, idFromPath);
        QString title = target ? target->title() : id;
        if (title.isEmpty())
            title = S::tr(QStringLiteral("Untitled"), QStringLiteral("无标题"));
        auto* row = new QPushButton(page);
        row->setObjectName(QStringLiteral("backlinkRow"));
        row->setText(QStringLiteral("•  ") + title + (target ? QStringLiteral("   ›") : QString()));
        row->setEnabled(bool(target));
        row->setCursor(target ? Qt::PointingHandCursor : Qt::ArrowCursor);
        row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; color: %1; font-size: 13px; border: none;"
                                          " padding: 6px 4px; background: transparent; }"
                                          "QPushButton:hover { background: %2; border-radius: 6px; }")
                               .arg(cssHexArgb(KXwithOpacity(_text, 0.9)), cssHexArgb(KXwithOpacity(_text, 0.05))));
        if (target) {
            connect(row, &QPushButton::clicked, this, [this, target] {
                if (_config.onOpenNote)
                    _config.onOpenNote(target);
            });
        }
        col->addWidget(row);
    }
    col->addStretch();
    _backlinksView->setWidget(page);
}

void OutlinePanel::loadFileStat()
{
    if (!_config.note)
        return;
    const QString path = _config.note->filePath;
    auto* watcher = new QFutureWatcher<FileStat>(this);
    connect(watcher, &QFutureWatcher<FileStat>::finished, this, [this, watcher] {
        const FileStat st = watcher->result();
        watcher->deleteLater();
        _statLoaded = true;
        if (!st.ok) {
            qCDebug(lcApp).noquote() << "Load stat failed: " + st.error;
        } else {
            _fileSize = st.size;
            _fileChanged = st.changed;
            _fileModified = st.modified;
        }
        rebuildInfo();
    });
    watcher->setFuture(QtConcurrent::run([path] {
        FileStat st;
        const QFileInfo info(path);
        if (!info.exists()) {
            st.error = QStringLiteral("no such file");
            return st;
        }
        st.ok = true;
        st.size = info.size();
        st.changed = info.metadataChangeTime();
        st.modified = info.lastModified();
        return st;
    }));
}

} // namespace zn
