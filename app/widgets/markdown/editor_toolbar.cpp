#include "widgets/markdown/editor_toolbar.h"

#include "l10n/s.h"
#include "widgets/rich_editor/floating/floating_icons.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QStyle>
#include <QToolButton>

namespace zn {

namespace {

struct ToolbarInsertItem {
    const char* id;
    const char* en;
    const char* zh;
    bool dividerAfter;
};

constexpr ToolbarInsertItem kToolbarInsertItems[] = {
    {"link", "Link", "链接", false},
    {"image", "Image", "图片", false},
    {"codeInline", "Inline Code", "行内代码", false},
    {"hr", "Horizontal Rule", "分隔线", true},
    {"table", "Table", "表格", false},
    {"fenceCode", "Code Block", "代码块", false},
    {"quote", "Blockquote", "引用", false},
    {"fold", "Collapsible Block", "折叠块", false},
    {"attach", "Attachment", "附件", false},
    {"math", "Math Formula", "数学公式", true},
    {"diagram", "Diagram", "流程图", false},
    {"canvas", "Whiteboard", "白板", false},
    {"inkCanvas", "Drawing", "画板", true},
    {"decoration", "Decorations", "装饰", false},
};

QString tbText(const char* en, const char* zh) { return S::tr(QString::fromUtf8(en), QString::fromUtf8(zh)); }

} // namespace

EditorToolbar::EditorToolbar(EditorToolbarActions actions, QWidget* parent)
    : QWidget(parent)
    , _actions(std::move(actions))
{
    setObjectName(QStringLiteral("editorToolbar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 2, 16, 2);
    row->setSpacing(2);
    const auto run = [](const std::function<void()>& f) { return [f] { if (f) f(); }; };
    addButton(QStringLiteral("undo"), QStringLiteral("↶"), tbText("Undo", "撤销"), run(_actions.undo));
    addButton(QStringLiteral("redo"), QStringLiteral("↷"), tbText("Redo", "重做"), run(_actions.redo));
    if (_actions.formatPainter)
        addButton(QStringLiteral("formatPainter"), {}, tbText("Format Painter", "格式刷"), run(_actions.formatPainter));
    addButton(QStringLiteral("clearFormatting"), {}, tbText("Clear Formatting", "清除格式"), run(_actions.clearFormatting));
    row->addSpacing(6);
    addMenuButton(QStringLiteral("heading"), QStringLiteral("H"), tbText("Heading", "标题"));
    row->addSpacing(6);
    const auto fmt = [this](const char* id) {
        return [this, id] {
            if (_actions.format)
                _actions.format(QString::fromLatin1(id));
        };
    };
    addButton(QStringLiteral("bold"), {}, tbText("Bold", "加粗"), fmt("bold"));
    addButton(QStringLiteral("italic"), {}, tbText("Italic", "斜体"), fmt("italic"));
    addButton(QStringLiteral("underline"), {}, tbText("Underline", "下划线"), fmt("underline"));
    addButton(QStringLiteral("strike"), {}, tbText("Strikethrough", "删除线"), fmt("strike"));
    row->addSpacing(6);
    addMenuButton(QStringLiteral("list"), QStringLiteral("☰"), tbText("List", "列表"));
    row->addSpacing(6);
    if (_actions.toggleMathPanel)
        addButton(QStringLiteral("math"), QStringLiteral("∑"), tbText("Symbols & Formula", "符号与公式"),
                  run(_actions.toggleMathPanel));
    addMenuButton(QStringLiteral("insert"), QStringLiteral("⊞"), tbText("Insert", "插入"));
    addMenuButton(QStringLiteral("more"), QStringLiteral("⋯"), tbText("More", "更多"));
    row->addStretch(1);
    setUndoState(false, false);
    restyle();
    rebuildMenus();
}

void EditorToolbar::fillPageLayoutMenu(QMenu* menu)
{
    menu->clear();
    const QStringList now = _actions.pageLayout();
    const auto current = [&now](int i) { return i < now.size() ? now[i] : QString(); };
    const auto entry = [this, menu](const QString& key, const QString& value, const QString& label, bool checked) {
        QAction* a = menu->addAction(label);
        a->setData(QString(key + QLatin1Char(':') + value));
        a->setCheckable(true);
        a->setChecked(checked);
        connect(a, &QAction::triggered, this, [this, key, value] {
            if (_actions.setPageLayout)
                _actions.setPageLayout(key, value);
        });
    };
    const QString mode = current(0);
    entry(QStringLiteral("mode"), QStringLiteral("adaptive"), tbText("Adaptive", "自适应"), mode != QLatin1String("fixed"));
    entry(QStringLiteral("mode"), QStringLiteral("fixed"), tbText("Fixed Page", "固定页面"), mode == QLatin1String("fixed"));
    if (mode != QLatin1String("fixed"))
        return;
    menu->addSection(tbText("Paper Size", "纸张大小"));
    for (const char* id : {"A4", "Letter", "Legal", "A5"})
        entry(QStringLiteral("preset"), QString::fromLatin1(id), QString::fromLatin1(id), current(1) == QLatin1String(id));
    entry(QStringLiteral("preset"), QStringLiteral("Custom"), tbText("Custom", "自定义"), current(1) == QLatin1String("Custom"));
    menu->addSection(tbText("Orientation", "方向"));
    entry(QStringLiteral("orientation"), QStringLiteral("portrait"), tbText("Portrait", "纵向"),
          current(2) != QLatin1String("landscape"));
    entry(QStringLiteral("orientation"), QStringLiteral("landscape"), tbText("Landscape", "横向"),
          current(2) == QLatin1String("landscape"));
}

QToolButton* EditorToolbar::addButton(const QString& name, const QString& glyph, const QString& tip,
                                      std::function<void()> onClick)
{
    auto* b = new QToolButton(this);
    b->setObjectName(QStringLiteral("toolbar_") + name);
    b->setText(glyph);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumSize(36, 36);
    connect(b, &QToolButton::clicked, this, std::move(onClick));
    layout()->addWidget(b);
    _buttons.insert(name, b);
    return b;
}

QToolButton* EditorToolbar::addMenuButton(const QString& name, const QString& glyph, const QString& tip)
{
    auto* b = addButton(name, glyph, tip, {});
    auto* m = new QMenu(b);
    m->setObjectName(QStringLiteral("toolbarMenu_") + name);
    b->setMenu(m);
    b->setPopupMode(QToolButton::InstantPopup);
    _menus.insert(name, m);
    return b;
}

QToolButton* EditorToolbar::button(const QString& name) const { return _buttons.value(name); }
QMenu* EditorToolbar::menu(const QString& name) const { return _menus.value(name); }

void EditorToolbar::setWysiwyg(bool wysiwyg)
{
    _wysiwyg = wysiwyg;
    _buttons.value(QStringLiteral("clearFormatting"))->setVisible(wysiwyg && bool(_actions.clearFormatting));
    rebuildMenus();
}

void EditorToolbar::setPreviewOn(bool on)
{
    _previewOn = on;
    rebuildMenus();
}

void EditorToolbar::setUndoState(bool canUndo, bool canRedo)
{
    _buttons.value(QStringLiteral("undo"))->setEnabled(canUndo);
    _buttons.value(QStringLiteral("redo"))->setEnabled(canRedo);
}

void EditorToolbar::setActive(bool bold, bool italic, bool underline, bool strike, std::optional<int> headingLevel)
{
    const std::pair<const char*, bool> states[] = {{"bold", bold}, {"italic", italic}, {"underline", underline}, {"strike", strike}};
    // Shown as state, not toggled by a click: the editor decides what the caret's formatting is.
    for (const auto& [name, on] : states) {
        QToolButton* b = _buttons.value(QString::fromLatin1(name));
        if (b->property("active").toBool() == on)
            continue;
        b->setProperty("active", on);
        b->style()->unpolish(b);
        b->style()->polish(b);
    }
    if (_headingLevel != headingLevel) {
        _headingLevel = headingLevel;
        rebuildMenus();
    }
}

void EditorToolbar::setFormatPainterActive(bool active, bool locked)
{
    if (QToolButton* b = _buttons.value(QStringLiteral("formatPainter"))) {
        b->setProperty("active", active);
        b->style()->unpolish(b);
        b->style()->polish(b);
        b->setIcon(floatingIcon(active ? FloatingIcon::formatPainterFilled : FloatingIcon::formatPainter, _ink, 20));
        b->setToolTip(tbText("Format Painter", "格式刷") + (active && locked ? QStringLiteral(" (ESC)") : QString()));
    }
}

void EditorToolbar::setInk(const QColor& ink)
{
    _ink = ink;
    restyle();
}

void EditorToolbar::restyle()
{
    const std::pair<const char*, FloatingIcon> icons[] = {{"bold", FloatingIcon::bold},
                                                          {"italic", FloatingIcon::italic},
                                                          {"underline", FloatingIcon::underline},
                                                          {"strike", FloatingIcon::strike},
                                                          {"clearFormatting", FloatingIcon::clearFormat},
                                                          {"formatPainter", FloatingIcon::formatPainter}};
    QColor muted = _ink;
    muted.setAlphaF(0.55F);
    for (const auto& [name, icon] : icons)
        if (QToolButton* b = _buttons.value(QString::fromLatin1(name)))
            b->setIcon(floatingIcon(icon, muted, 20));
    QColor hover = _ink;
    hover.setAlphaF(0.06F);
    QColor active = _ink;
    active.setAlphaF(0.14F);
    const auto rgba = [](const QColor& c) {
        return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
    };
    setStyleSheet(QStringLiteral("#editorToolbar QToolButton { color: %1; border: none; border-radius: 6px; "
                                 "font-size: 16px; padding: 6px; } "
                                 "#editorToolbar QToolButton:hover { background: %2; } "
                                 "#editorToolbar QToolButton[active=\"true\"] { background: %3; } "
                                 "#editorToolbar QToolButton:disabled { color: %4; } "
                                 "#editorToolbar QToolButton::menu-indicator { image: none; width: 0; }")
                      .arg(rgba(muted), rgba(hover), rgba(active), rgba(QColor(muted.red(), muted.green(), muted.blue(), 77))));
}

void EditorToolbar::rebuildMenus()
{
    // Heading menu.
    QMenu* h = _menus.value(QStringLiteral("heading"));
    h->clear();
    static constexpr int kToolbarHeadingSizes[] = {22, 19, 17, 16, 15, 14};
    for (int level = 1; level <= 6; ++level) {
        QAction* a = h->addAction(S::tr(QStringLiteral("Heading %1"), QStringLiteral("标题 %1")).arg(level));
        QFont f = a->font();
        f.setPixelSize(kToolbarHeadingSizes[level - 1]);
        f.setWeight(level == 1 ? QFont::ExtraBold : level == 6 ? QFont::DemiBold : QFont::Bold);
        a->setFont(f);
        a->setCheckable(true);
        a->setChecked(_headingLevel == level);
        connect(a, &QAction::triggered, this, [this, level] {
            if (_actions.heading)
                _actions.heading(level);
        });
    }
    h->addSeparator();
    QAction* normal = h->addAction(tbText("Normal Text", "正文"));
    normal->setCheckable(true);
    normal->setChecked(_headingLevel == 0);
    connect(normal, &QAction::triggered, this, [this] {
        if (_actions.heading)
            _actions.heading(0);
    });

    // List menu.
    QMenu* l = _menus.value(QStringLiteral("list"));
    l->clear();
    const std::tuple<const char*, const char*, const char*> lists[] = {
        {"bullet", "Bullet List", "无序列表"}, {"ordered", "Numbered List", "有序列表"}, {"task", "Checklist", "任务列表"}};
    for (const auto& [id, en, zh] : lists)
        connect(l->addAction(tbText(en, zh)), &QAction::triggered, this, [this, id] {
            if (_actions.format)
                _actions.format(QString::fromLatin1(id));
        });

    // Insert menu.
    QMenu* ins = _menus.value(QStringLiteral("insert"));
    ins->clear();
    for (const ToolbarInsertItem& item : kToolbarInsertItems) {
        const QString id = QString::fromLatin1(item.id);
        QAction* a = ins->addAction(tbText(item.en, item.zh));
        a->setData(id);
        a->setEnabled(!_actions.insertAvailable || _actions.insertAvailable(id));
        connect(a, &QAction::triggered, this, [this, id] {
            if (_actions.insert)
                _actions.insert(id);
        });
        if (item.dividerAfter)
            ins->addSeparator();
    }

    // More menu.
    QMenu* m = _menus.value(QStringLiteral("more"));
    m->clear();
    const auto more = [this, m](const QString& id, const QString& label, bool checkable = false, bool checked = false) {
        QAction* a = m->addAction(label);
        a->setData(id);
        a->setCheckable(checkable);
        a->setChecked(checked);
        connect(a, &QAction::triggered, this, [this, id] {
            if (_actions.more)
                _actions.more(id);
        });
    };
    more(QStringLiteral("find"), tbText("Find", "查找") + QStringLiteral(" (Ctrl+F)"));
    if (_actions.hasHistory) {
        m->addSeparator();
        more(QStringLiteral("history"), tbText("Note History", "笔记历史"));
    }
    if (_wysiwyg && _actions.pageLayout && _actions.setPageLayout) {
        m->addSeparator();
        delete m->findChild<QMenu*>(QStringLiteral("toolbarMenu_pageLayout")); // clear() leaves submenus
        QMenu* page = m->addMenu(tbText("Page Layout", "页面布局"));
        page->setObjectName(QStringLiteral("toolbarMenu_pageLayout"));
        // Filled as it opens, so its ticks show the layout of now.
        connect(page, &QMenu::aboutToShow, this, [this, page] { fillPageLayoutMenu(page); });
        fillPageLayoutMenu(page);
    }
    if (!_wysiwyg) {
        m->addSeparator();
        more(QStringLiteral("outline"), tbText("Outline", "大纲"));
        more(QStringLiteral("template"), tbText("Insert template", "插入模板"));
        more(QStringLiteral("style"), tbText("Page Settings", "页面设置"));
    }
    // The editing surface of this note: the block editor, or Markdown source with preview.
    m->addSeparator();
    more(QStringLiteral("mode_wysiwyg"), tbText("Rich Text Editor", "富文本编辑器"), true, _wysiwyg);
    more(QStringLiteral("mode_markdown"), tbText("Markdown (with preview)", "Markdown（带预览）"), true, !_wysiwyg);
    if (!_wysiwyg)
        more(QStringLiteral("preview"), tbText("Toggle Preview", "切换预览"), true, _previewOn);
    m->addSeparator();
    more(QStringLiteral("hide_toolbar"), tbText("Hide Toolbar", "隐藏工具栏"));
}

} // namespace zn
