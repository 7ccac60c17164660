#include "widgets/rich_editor/floating/selection_toolbar.h"

#include "l10n/s.h"
#include "utils/clock.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_doc_editor/overlay_layer.h"
#include "widgets/rich_doc_editor/rich_editing_session.h"
#include "widgets/rich_editor/floating/color_submenu.h"
#include "widgets/rich_editor/floating/floating_commands.h"
#include "widgets/rich_editor/floating/floating_icons.h"
#include "widgets/rich_editor/floating/font_size_picker.h"
#include "widgets/rich_editor/floating/popup_colors.h"
#include "widgets/rich_editor/floating/selection_toolbar_placement.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/rich_editor/wys_controller.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace zn {

namespace {

struct ToolbarColors {
    QColor paper;
    QColor ink;
};

ToolbarColors toolbarColors(const RichDocEditor& editor)
{
    const auto& s = editor.config().settings;
    const QColor card = editor.palette().color(QPalette::Base);
    return {popupPaperOr(s.paperColorHex, card), popupInkFor(s.paperColorHex, s.fontColorHex)};
}

QColor toolbarAlpha(QColor c, double a)
{
    c.setAlphaF(float(a));
    return c;
}

QToolButton* toolbarButton(QWidget* parent, const QIcon& icon, const QString& tip, bool active, const QColor& ink,
                           const QString& name)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(icon);
    b->setIconSize(QSize(18, 18));
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(true);
    b->setMinimumSize(36, 36);
    b->setCheckable(false);
    b->setProperty("active", active);
    b->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 6px; background: %1; }"
                                    "QToolButton:hover { background: %2; }")
                         .arg(active ? toolbarAlpha(ink, 0.14).name(QColor::HexArgb) : QStringLiteral("transparent"),
                              toolbarAlpha(ink, active ? 0.2 : 0.08).name(QColor::HexArgb)));
    return b;
}

// An icon above a 16 x 3 stripe in the colour (transparent without one).
QIcon colorBarIcon(FloatingIcon kind, const QColor& ink, const std::optional<QString>& hex)
{
    QPixmap pm(QSize(22, 24) * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.drawPixmap(QRect(2, 0, 18, 18), floatingIcon(kind, ink).pixmap(18, 18));
    if (hex)
        p.fillRect(QRectF(3, 20, 16, 3), popupColorFromHexLoose(*hex));
    p.end();
    return QIcon(pm);
}

QHBoxLayout* toolbarRow()
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    return row;
}

} // namespace

SelectionToolbar::SelectionToolbar(RichDocEditor& editor, Clock& clock, TimerSource& timers)
    : QObject(&editor), _editor(editor), _clock(clock), _timers(timers)
{
}

SelectionToolbar::~SelectionToolbar()
{
    if (_skipTimer)
        _timers.cancel(_skipTimer);
    if (_suppressTimer)
        _timers.cancel(_suppressTimer);
    if (_panel)
        delete _panel;
}

bool SelectionToolbar::isShown() const { return _panel && _panel->isVisible(); }

QFrame* SelectionToolbar::panel() const { return _panel; }

void SelectionToolbar::update(const QRectF& globalRect)
{
    DocumentView* view = _editor.view();
    if (!view)
        return;
    std::optional<QRectF> rect;
    if (!globalRect.isNull()) {
        const QPointF a = view->viewportToDocument(view->viewport()->mapFromGlobal(globalRect.topLeft()));
        rect = QRectF(a, globalRect.size());
    }
    if (_pointerDown) {
        if (rect)
            _rectDoc = rect;
        detachKeepingRect();
        return;
    }
    if (rect) {
        const qint64 now = _clock.nowMs();
        if (now - _lastUpdateAt < kThrottleMs) {
            _rectDoc = rect;
            return;
        }
        _lastUpdateAt = now;
    }
    if (_suppressed || (findPanelOpen && findPanelOpen())) {
        remove();
        return;
    }
    if (!rect) {
        _skipNext = false;
        remove();
        return;
    }
    if (_skipNext) {
        _skipNext = false;
        return;
    }
    _rectDoc = rect;
    showOrRebuild();
}

void SelectionToolbar::remove(bool force)
{
    if (_fontSizeMenuOpen && !force)
        return;
    detachKeepingRect();
    _rectDoc.reset();
}

void SelectionToolbar::detachKeepingRect()
{
    if (DocumentView* view = _editor.view(); view && _overlayId)
        view->overlays().remove(_overlayId);
    _overlayId = 0;
    if (_panel) {
        _panel->hide();
        _panel->deleteLater();
    }
    _panel = nullptr;
}

void SelectionToolbar::setSkipNext()
{
    _skipNext = true;
    if (_skipTimer)
        _timers.cancel(_skipTimer);
    _skipTimer = _timers.start(kSkipMs, [this, alive = std::weak_ptr<bool>(_alive)] {
        if (alive.expired())
            return;
        _skipTimer = 0;
        _skipNext = false;
        if (_panel)
            rebuild();
    });
}

void SelectionToolbar::setPointerDown(bool down)
{
    _pointerDown = down;
    if (down)
        detachKeepingRect();
    else
        _lastUpdateAt = 0; // the report after the release is never throttled
}

void SelectionToolbar::suppressAfterRightClick()
{
    _suppressed = true;
    remove();
    if (_suppressTimer)
        _timers.cancel(_suppressTimer);
    _suppressTimer = _timers.start(kSuppressAfterRightClickMs, [this, alive = std::weak_ptr<bool>(_alive)] {
        if (alive.expired())
            return;
        _suppressTimer = 0;
        _suppressed = false;
    });
}

std::optional<QRectF> SelectionToolbar::anchorInViewport() const
{
    DocumentView* view = _editor.view();
    if (!view || !_rectDoc)
        return std::nullopt;
    const QRectF r = view->documentToViewport(*_rectDoc);
    if (r.bottom() < 0 || r.top() > view->viewport()->height())
        return std::nullopt;
    return r;
}

QSize SelectionToolbar::screenSize() const
{
    DocumentView* view = _editor.view();
    return view ? view->viewport()->size() : QSize();
}

void SelectionToolbar::showOrRebuild() { rebuild(); }

void SelectionToolbar::rebuild()
{
    DocumentView* view = _editor.view();
    if (!view || !_rectDoc)
        return;
    detachKeepingRect();
    QFrame* panel = buildPanel();
    panel->setParent(view);
    _panel = panel;
    const QSize screen = screenSize();
    const double width = std::min(screen.width() - 20, 520);
    panel->setMaximumWidth(int(width));
    panel->adjustSize();
    double estimate = _expanded ? 96 : 48;
    if (_submenu == QLatin1String("highlight") || _submenu == QLatin1String("textColor"))
        estimate += 96;
    else if (!_submenu.isEmpty())
        estimate += 48;
    const double height = std::max(estimate, double(panel->sizeHint().height()));
    const double gap = screen.width() < 600 ? 14 : 10;
    QPointer<DocumentView> guard = view;
    auto anchor = [this, guard, width, height, gap]() -> std::optional<QRectF> {
        const std::optional<QRectF> sel = anchorInViewport();
        if (!guard || !sel)
            return std::nullopt;
        const SelectionToolbarPlacement pl =
            computeSelectionToolbarPlacement(*sel, QSizeF(screenSize()), gap, 90, height, width);
        return QRectF(guard->viewportToDocument(QPointF(pl.left, pl.top)), QSizeF(0, 0));
    };
    _overlayId = view->overlays().show(panel, anchor, OverlayLayer::Placement::below, QPoint(0, 0));
}

void SelectionToolbar::toggleSubmenu(const QString& kind)
{
    _submenu = _submenu == kind ? QString() : kind;
    rebuild();
}

void SelectionToolbar::afterAction() { setSkipNext(); }

void SelectionToolbar::tapFormatPainter()
{
    const qint64 now = _clock.nowMs();
    const bool doubleTap = _lastPainterTapAt && now - *_lastPainterTapAt < 400;
    _lastPainterTapAt = now;
    if (RichEditingSession* editing = _editor.editing())
        editing->ops().toggleFormatPainter(doubleTap);
    rebuild();
    setSkipNext();
}

void SelectionToolbar::openFontSizeMenu(QWidget* anchor, double shown)
{
    if (_fontSizeMenuOpen) {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        else if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
        return;
    }
    _fontSizeMenuOpen = true;
    const ToolbarColors c = toolbarColors(_editor);
    FontSizePickerOptions o;
    o.ink = c.ink;
    o.paper = c.paper;
    o.baseSize = _editor.runtimeFontSize();
    o.shownSize = shown;
    std::weak_ptr<bool> alive = _alive;
    o.onClosed = [this, alive] {
        if (!alive.expired())
            _fontSizeMenuOpen = false;
    };
    o.onSize = [this, alive, base = o.baseSize](double size) {
        if (alive.expired())
            return;
        floating_commands::fontSize(_editor.config().controller, size / base);
        setSkipNext();
    };
    showFontSizeMenu(&_editor, anchor->mapToGlobal(QPoint(0, anchor->height() + 2)), o);
}

QFrame* SelectionToolbar::buildPanel()
{
    const ToolbarColors c = toolbarColors(_editor);
    WysController* controller = _editor.config().controller;
    const WysActiveFormatting fmt = controller ? controller->activeFormatting() : WysActiveFormatting{};
    const ActiveInlineStyles styles = activeStylesAtSelection(_editor);
    RichEditingSession* editing = _editor.editing();
    EditingOps* ops = editing ? &editing->ops() : nullptr;

    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("selectionToolbar"));
    panel->setFocusPolicy(Qt::NoFocus);
    panel->setAutoFillBackground(false);
    panel->setStyleSheet(QStringLiteral("QFrame#selectionToolbar { background: %1; border: 1px solid %2; border-radius: 8px; }"
                                        "QToolTip { color: palette(tooltip-text); }")
                             .arg(c.paper.name(), toolbarAlpha(c.ink, 0.12).name(QColor::HexArgb)));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(6, 4, 6, 4);
    column->setSpacing(2);
    const QColor ink = c.ink;
    const QColor soft = toolbarAlpha(ink, 0.85);
    auto iconFor = [&](FloatingIcon k, bool active) { return floatingIcon(k, active ? ink : soft); };
    auto run = [this](std::function<void()> f) {
        return [this, f = std::move(f), alive = std::weak_ptr<bool>(_alive)] {
            if (alive.expired())
                return;
            f();
            afterAction();
        };
    };

    // Row 1.
    auto* row1 = toolbarRow();
    const bool armed = ops && ops->formatPainter().armed();
    const bool locked = ops && ops->formatPainter().locked();
    QString painterTip = S::tr(QStringLiteral("Format Painter"), QStringLiteral("格式刷"));
    if (locked)
        painterTip += QStringLiteral(" (ESC)");
    auto* painter = toolbarButton(panel, iconFor(armed ? FloatingIcon::formatPainterFilled : FloatingIcon::formatPainter, armed),
                                  painterTip, armed, ink, QStringLiteral("formatPainter"));
    connect(painter, &QToolButton::clicked, this, [this] { tapFormatPainter(); });
    row1->addWidget(painter);
    auto* clear = toolbarButton(panel, iconFor(FloatingIcon::clearFormat, false),
                                S::tr(QStringLiteral("Clear Formatting"), QStringLiteral("清除格式")), false, ink,
                                QStringLiteral("clearFormatting"));
    connect(clear, &QToolButton::clicked, this, run([controller] { floating_commands::clearFormatting(controller); }));
    row1->addWidget(clear);

    // Font size: base x mark scale x heading factor.
    const double shown = _editor.runtimeFontSize() * styles.fontScale.value_or(1) * headingFactorAtSelection(_editor);
    auto* size = new QToolButton(panel);
    size->setObjectName(QStringLiteral("fontSizeControl"));
    size->setFocusPolicy(Qt::NoFocus);
    size->setToolTip(S::tr(QStringLiteral("Font Size"), QStringLiteral("字号")));
    size->setText(fontSizeLabel(std::round(shown * 10) / 10) + QStringLiteral(" \u25BE"));
    size->setFixedHeight(28);
    size->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: 1px solid %2; border-radius: 6px; padding: 0 6px;"
                                       " font-size: 12px; font-weight: 600; background: transparent; }"
                                       "QToolButton:hover { background: %3; }")
                            .arg(ink.name(), toolbarAlpha(ink, 0.25).name(QColor::HexArgb),
                                 toolbarAlpha(ink, 0.08).name(QColor::HexArgb)));
    connect(size, &QToolButton::clicked, this, [this, size, shown] { openFontSizeMenu(size, shown); });
    row1->addSpacing(2);
    row1->addWidget(size);
    row1->addSpacing(4);

    auto* bold = toolbarButton(panel, iconFor(FloatingIcon::bold, fmt.bold), S::tr(QStringLiteral("Bold"), QStringLiteral("加粗")),
                               fmt.bold, ink, QStringLiteral("bold"));
    connect(bold, &QToolButton::clicked, this, run([controller] {
                if (controller)
                    controller->bold();
            }));
    row1->addWidget(bold);
    auto* italic = toolbarButton(panel, iconFor(FloatingIcon::italic, fmt.italic),
                                 S::tr(QStringLiteral("Italic"), QStringLiteral("斜体")), fmt.italic, ink,
                                 QStringLiteral("italic"));
    connect(italic, &QToolButton::clicked, this, run([controller] {
                if (controller)
                    controller->italic();
            }));
    row1->addWidget(italic);

    const std::optional<QString> hlStripe = styles.highlightHex ? styles.highlightHex : (ops ? ops->lastHighlightHex : std::nullopt);
    const std::optional<QString> tcStripe = styles.textColorHex ? styles.textColorHex : (ops ? ops->lastTextColorHex : std::nullopt);
    const bool hlOpen = _submenu == QLatin1String("highlight");
    const bool tcOpen = _submenu == QLatin1String("textColor");
    auto* hl = toolbarButton(panel, colorBarIcon(FloatingIcon::marker, hlOpen ? ink : soft, hlStripe),
                             S::tr(QStringLiteral("Highlight"), QStringLiteral("高亮")), hlOpen, ink,
                             QStringLiteral("highlight"));
    hl->setIconSize(QSize(22, 24));
    connect(hl, &QToolButton::clicked, this, [this] { toggleSubmenu(QStringLiteral("highlight")); });
    row1->addWidget(hl);
    auto* tc = toolbarButton(panel, colorBarIcon(FloatingIcon::letterA, tcOpen ? ink : soft, tcStripe),
                             S::tr(QStringLiteral("Selected Text Color"), QStringLiteral("选中文字颜色")), tcOpen, ink,
                             QStringLiteral("textColor"));
    tc->setIconSize(QSize(22, 24));
    connect(tc, &QToolButton::clicked, this, [this] { toggleSubmenu(QStringLiteral("textColor")); });
    row1->addWidget(tc);
    auto* link = toolbarButton(panel, iconFor(FloatingIcon::link, false), S::tr(QStringLiteral("Link"), QStringLiteral("超链接")),
                               false, ink, QStringLiteral("link"));
    connect(link, &QToolButton::clicked, this, [this] {
        remove();
        if (onLink)
            onLink();
    });
    row1->addWidget(link);
    row1->addSpacing(4);
    auto* more = toolbarButton(panel, iconFor(_expanded ? FloatingIcon::chevronUp : FloatingIcon::chevronRight, false),
                               _expanded ? S::tr(QStringLiteral("Collapse"), QStringLiteral("收起"))
                                         : S::tr(QStringLiteral("More"), QStringLiteral("更多")),
                               false, ink, QStringLiteral("more"));
    connect(more, &QToolButton::clicked, this, [this] {
        _expanded = !_expanded;
        if (!_expanded)
            _submenu.clear();
        rebuild();
    });
    row1->addWidget(more);
    row1->addStretch();
    column->addLayout(row1);

    // Row 2.
    if (_expanded) {
        auto* row2 = toolbarRow();
        row2->addSpacing(4);
        auto add = [&](FloatingIcon icon, const QString& tip, bool active, const QString& name, std::function<void()> f) {
            auto* b = toolbarButton(panel, iconFor(icon, active), tip, active, ink, name);
            connect(b, &QToolButton::clicked, this, run(std::move(f)));
            row2->addWidget(b);
        };
        add(FloatingIcon::underline, S::tr(QStringLiteral("Underline"), QStringLiteral("下划线")), fmt.underline,
            QStringLiteral("underline"), [controller] {
                if (controller)
                    controller->underline();
            });
        add(FloatingIcon::strike, S::tr(QStringLiteral("Strikethrough"), QStringLiteral("删除线")), fmt.strikethrough,
            QStringLiteral("strikethrough"), [controller] {
                if (controller)
                    controller->strike();
            });
        row2->addSpacing(4);
        add(FloatingIcon::copy, S::tr(QStringLiteral("Copy"), QStringLiteral("复制")), false, QStringLiteral("copy"),
            [controller] { floating_commands::copy(controller); });
        add(FloatingIcon::cut, S::tr(QStringLiteral("Cut"), QStringLiteral("剪切")), false, QStringLiteral("cut"),
            [controller] { floating_commands::cut(controller); });
        add(FloatingIcon::paste, S::tr(QStringLiteral("Paste"), QStringLiteral("粘贴")), false, QStringLiteral("paste"),
            [controller] { floating_commands::paste(controller); });
        row2->addSpacing(4);
        const QString align = activeAlignAtSelection(_editor).value_or(QStringLiteral("left"));
        const FloatingIcon alignIcon = align == QLatin1String("center")    ? FloatingIcon::alignCenter
                                       : align == QLatin1String("right")   ? FloatingIcon::alignRight
                                       : align == QLatin1String("justify") ? FloatingIcon::alignJustify
                                                                           : FloatingIcon::alignLeft;
        const bool alignOpen = _submenu == QLatin1String("align");
        auto* alignButton = toolbarButton(panel, iconFor(alignIcon, alignOpen), QStringLiteral("Align"), alignOpen, ink,
                                          QStringLiteral("align"));
        connect(alignButton, &QToolButton::clicked, this, [this] { toggleSubmenu(QStringLiteral("align")); });
        row2->addWidget(alignButton);
        if (screenSize().width() < 500) {
            row2->addSpacing(4);
            add(FloatingIcon::selectAll, S::tr(QStringLiteral("Select All"), QStringLiteral("全选")), false,
                QStringLiteral("selectAll"), [controller] {
                    if (controller)
                        controller->selectAll();
                });
            add(FloatingIcon::pastePlain, S::tr(QStringLiteral("Paste Plain Text"), QStringLiteral("粘贴纯文本")), false,
                QStringLiteral("pastePlain"), [controller] { floating_commands::pasteAsPlainText(controller); });
        }
        row2->addStretch();
        column->addLayout(row2);
    }

    // The open submenu.
    if (_submenu == QLatin1String("highlight") || _submenu == QLatin1String("textColor")) {
        const bool isHl = _submenu == QLatin1String("highlight");
        ColorSubmenu::Options o;
        o.highlight = isHl;
        o.ink = ink;
        o.paper = c.paper;
        if (ops)
            o.recentHexes = isHl ? ops->recentHighlightColors : ops->recentTextColors;
        o.activeHex = isHl ? styles.highlightHex : styles.textColorHex;
        o.onApply = [this, isHl, controller, alive = std::weak_ptr<bool>(_alive)](std::optional<QString> hex) {
            if (alive.expired())
                return;
            if (hex) {
                if (RichEditingSession* e = _editor.editing()) {
                    EditingOps& o2 = e->ops();
                    (isHl ? o2.lastHighlightHex : o2.lastTextColorHex) = *hex;
                    pushRecentColorHex(isHl ? o2.recentHighlightColors : o2.recentTextColors, *hex);
                }
            }
            if (isHl)
                floating_commands::highlight(controller, hex);
            else
                floating_commands::textColor(controller, hex);
            _submenu.clear();
            setSkipNext();
            // Rebuilt after the click has returned: the swatch is part of the old panel.
            QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
        };
        auto* sub = new ColorSubmenu(std::move(o), panel);
        sub->setObjectName(isHl ? QStringLiteral("highlightSubmenu") : QStringLiteral("textColorSubmenu"));
        column->addWidget(sub);
    } else if (_submenu == QLatin1String("align")) {
        auto* row = toolbarRow();
        row->addStretch();
        const QString current = activeAlignAtSelection(_editor).value_or(QStringLiteral("left"));
        struct A {
            FloatingIcon icon;
            const char* en;
            const char* zh;
            const char* value;
        };
        static const A kAligns[] = {{FloatingIcon::alignLeft, "Align Left", "左对齐", "left"},
                                    {FloatingIcon::alignCenter, "Align Center", "居中", "center"},
                                    {FloatingIcon::alignRight, "Align Right", "右对齐", "right"},
                                    {FloatingIcon::alignJustify, "Justify", "两端对齐", "justify"}};
        for (const A& a : kAligns) {
            const QString value = QString::fromLatin1(a.value);
            const bool active = current == value;
            auto* b = toolbarButton(panel, iconFor(a.icon, active), S::tr(QString::fromUtf8(a.en), QString::fromUtf8(a.zh)),
                                    active, ink, QStringLiteral("align-") + value);
            connect(b, &QToolButton::clicked, this, [this, controller, value] {
                floating_commands::setAlign(controller, value);
                _submenu.clear();
                QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
            });
            row->addWidget(b);
        }
        row->addStretch();
        column->addLayout(row);
    }
    return panel;
}

} // namespace zn
