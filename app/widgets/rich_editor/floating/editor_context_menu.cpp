#include "widgets/rich_editor/floating/editor_context_menu.h"

#include "core/editor/codec/paragraph_display_styling.h"
#include "core/editor/codec/text_style_helpers.h"
#include "core/editor/text_style_attributions.h"
#include "l10n/s.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_doc_editor/rich_editing_session.h"
#include "widgets/rich_editor/floating/color_submenu.h"
#include "widgets/rich_editor/floating/floating_commands.h"
#include "widgets/rich_editor/floating/floating_icons.h"
#include "widgets/rich_editor/floating/popup_colors.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/rich_editor/wys_controller.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <cmath>

namespace zn {

namespace {

struct ContextMenuColors {
    QColor paper;
    QColor ink;
};

QString ctxAlpha(const QColor& c, double a)
{
    QColor x = c;
    x.setAlphaF(float(a));
    return x.name(QColor::HexArgb);
}

QString contextMenuStyle(const ContextMenuColors& c)
{
    return QStringLiteral("QMenu { background: %1; color: %2; border: 1px solid %3; border-radius: 12px; padding: 4px 0; }"
                          "QMenu::item { padding: 9px 16px 9px 12px; }"
                          "QMenu::item:selected { background: %4; }"
                          "QMenu::item:disabled { color: %5; }"
                          "QMenu::separator { height: 1px; background: %3; margin: 3px 10px; }"
                          "QMenu::icon { padding-left: 12px; }"
                          "QLabel { color: %6; }")
        .arg(c.paper.name(), ctxAlpha(c.ink, 0.85), ctxAlpha(c.ink, 0.1), ctxAlpha(c.ink, 0.08), ctxAlpha(c.ink, 0.3),
             ctxAlpha(c.ink, 0.7));
}

// The whole menu tree: rows close every menu after their action has started.
struct MenuTree {
    QPointer<QMenu> root;
    void closeAll() const
    {
        if (root)
            root->close();
    }
};

QAction* addRow(QMenu* menu, const ContextMenuColors& c, std::optional<FloatingIcon> icon, const QString& label, bool enabled,
                std::function<void()> action, const QString& disabledReason = {})
{
    // A lone "&" would mark a mnemonic ("Find & Replace").
    QAction* a = menu->addAction(QString(label).replace(QLatin1Char('&'), QStringLiteral("&&")));
    if (icon)
        a->setIcon(floatingIcon(*icon, enabled ? c.ink : QColor(ctxAlpha(c.ink, 0.3))));
    a->setEnabled(enabled);
    if (!enabled && !disabledReason.isEmpty())
        a->setToolTip(disabledReason);
    if (action)
        QObject::connect(a, &QAction::triggered, menu, std::move(action));
    return a;
}

QMenu* addSubmenu(QMenu* parent, const ContextMenuColors& c, std::optional<FloatingIcon> icon, const QString& label,
                  int width, const QString& name)
{
    QMenu* sub = parent->addMenu(label);
    sub->setObjectName(name);
    sub->setTitle(label);
    if (icon)
        sub->menuAction()->setIcon(floatingIcon(*icon, c.ink));
    sub->setStyleSheet(contextMenuStyle(c));
    sub->setMinimumWidth(width);
    sub->setToolTipsVisible(true);
    return sub;
}

QWidgetAction* addCaption(QMenu* menu, const QString& text, bool first)
{
    auto* action = new QWidgetAction(menu);
    auto* label = new QLabel(text);
    label->setContentsMargins(16, first ? 8 : 6, 0, 2);
    QFont f = label->font();
    f.setPixelSize(11);
    label->setFont(f);
    action->setDefaultWidget(label);
    action->setEnabled(false);
    menu->addAction(action);
    return action;
}

NodePtr orderedListItemAtBase(RichDocEditor& editor)
{
    const auto& sel = editor.session().composer().selection();
    if (!sel)
        return {};
    NodePtr n = editor.session().document().nodeById(sel->base.nodeId);
    const auto* item = dynamic_cast<const ListItemNode*>(n.get());
    return item && item->type() == ListItemType::ordered ? n : NodePtr{};
}

bool clipboardHasPasteable()
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime)
        return false;
    return !mime->text().isEmpty() || mime->hasImage() || mime->hasFormat(QStringLiteral("image/png"))
           || mime->hasFormat(QStringLiteral("image/jpeg")) || mime->hasUrls();
}

// A right click on an image or an atomic block (not a code block) selects that block.
void selectAtomicNodeUnder(RichDocEditor& editor, QPoint globalPos)
{
    DocumentView* view = editor.view();
    if (!view)
        return;
    const auto pos = view->positionAt(view->viewportToDocument(view->viewport()->mapFromGlobal(globalPos)));
    if (!pos)
        return;
    const NodePtr n = editor.session().document().nodeById(pos->nodeId);
    bool qualifies = dynamic_cast<const ImageNode*>(n.get()) != nullptr;
    if (const auto* p = dynamic_cast<const ParagraphNode*>(n.get()))
        qualifies = isAtomicParagraphNode(*p) && p->metadata().string(node_keys::kxBlockType) != QLatin1String("code_block");
    if (!qualifies)
        return;
    const DocumentSelection whole{DocumentPosition{n->id(), n->beginningPosition()}, DocumentPosition{n->id(), n->endPosition()}};
    auto& composer = editor.session().composer();
    if (composer.selection() != whole)
        composer.setSelectionWithReason(whole);
}

void buildFormatSubmenu(QMenu* sub, RichDocEditor& editor, const ContextMenuColors& c, bool hasSelection, const MenuTree& tree,
                        const EditorContextMenuHooks& hooks)
{
    WysController* controller = editor.config().controller;
    const auto& cb = editor.config().callbacks;
    auto guarded = [controller](void (WysController::*m)()) {
        return [controller, m] {
            if (controller)
                (controller->*m)();
        };
    };
    addRow(sub, c, FloatingIcon::bold, S::tr(QStringLiteral("Bold"), QStringLiteral("加粗")), true, guarded(&WysController::bold));
    addRow(sub, c, FloatingIcon::italic, S::tr(QStringLiteral("Italic"), QStringLiteral("斜体")), true, guarded(&WysController::italic));
    addRow(sub, c, FloatingIcon::underline, S::tr(QStringLiteral("Underline"), QStringLiteral("下划线")), true,
           guarded(&WysController::underline));
    addRow(sub, c, FloatingIcon::strike, S::tr(QStringLiteral("Strikethrough"), QStringLiteral("删除线")), true,
           guarded(&WysController::strike));
    sub->addSeparator();
    // Inline code: the host's command, else the editor's own toggle.
    std::function<void()> inlineCode = cb.onInlineCode;
    if (!inlineCode)
        inlineCode = guarded(&WysController::codeInline);
    addRow(sub, c, std::nullopt, S::tr(QStringLiteral("Inline Code"), QStringLiteral("行内代码")), true, inlineCode);
    sub->addSeparator();

    const ActiveInlineStyles styles = activeStylesAtSelection(editor);
    RichEditingSession* editing = editor.editing();
    auto panel = [&](bool highlight) {
        ColorSubmenu::Options o;
        o.highlight = highlight;
        o.ink = c.ink;
        o.paper = c.paper;
        o.swatchSize = 22;
        if (editing)
            o.recentHexes = highlight ? editing->ops().recentHighlightColors : editing->ops().recentTextColors;
        o.activeHex = highlight ? styles.highlightHex : styles.textColorHex;
        QPointer<RichDocEditor> guard = &editor;
        o.onApply = [guard, controller, highlight, tree, hooks](std::optional<QString> hex) {
            if (guard && hex) {
                if (RichEditingSession* e = guard->editing()) {
                    (highlight ? e->ops().lastHighlightHex : e->ops().lastTextColorHex) = *hex;
                    pushRecentColorHex(highlight ? e->ops().recentHighlightColors : e->ops().recentTextColors, *hex);
                }
            }
            tree.closeAll();
            if (highlight)
                floating_commands::highlight(controller, hex);
            else
                floating_commands::textColor(controller, hex);
            if (hooks.afterFormatting)
                hooks.afterFormatting();
        };
        auto* action = new QWidgetAction(sub);
        auto* w = new ColorSubmenu(std::move(o));
        w->setObjectName(highlight ? QStringLiteral("menuHighlightPanel") : QStringLiteral("menuTextColorPanel"));
        action->setDefaultWidget(w);
        sub->addAction(action);
    };
    addCaption(sub, S::tr(QStringLiteral("Highlight"), QStringLiteral("高亮")), true);
    panel(true);
    addCaption(sub, S::tr(QStringLiteral("Selected Text Color"), QStringLiteral("选中文字颜色")), false);
    panel(false);
    addCaption(sub, S::tr(QStringLiteral("Font Size"), QStringLiteral("字号")), false);

    struct Preset {
        const char* key;
        const char* en;
        const char* zh;
        const char* tipEn;
        const char* tipZh;
        double scale;
    };
    static const Preset kPresets[] = {{"small", "Small", "小", "Small", "小", 0.85},
                                      {"normal", "Standard", "标准", "Normal", "正常", 1.0},
                                      {"large", "Large", "大", "Large", "大", 1.2},
                                      {"xlarge", "Extra Large", "超大", "Extra Large", "特大", 1.5}};
    auto* sizeAction = new QWidgetAction(sub);
    auto* sizeRow = new QWidget;
    sizeRow->setObjectName(QStringLiteral("menuFontSizeRow"));
    auto* row = new QHBoxLayout(sizeRow);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(3);
    for (const Preset& p : kPresets) {
        const bool active = styles.fontScale && std::abs(*styles.fontScale - p.scale) < 0.01;
        auto* cell = new QToolButton(sizeRow);
        cell->setObjectName(QStringLiteral("size-") + QString::fromLatin1(p.key));
        cell->setText(S::tr(QString::fromUtf8(p.en), QString::fromUtf8(p.zh)));
        cell->setToolTip(S::tr(QString::fromUtf8(p.tipEn), QString::fromUtf8(p.tipZh)));
        cell->setFocusPolicy(Qt::NoFocus);
        cell->setProperty("active", active);
        cell->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        cell->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: 1px solid %2; border-radius: 4px; padding: 3px 2px;"
                                           " font-size: 11px; font-weight: %3; background: %4; }")
                                .arg(c.ink.name(), ctxAlpha(c.ink, 0.25), active ? QStringLiteral("800") : QStringLiteral("600"),
                                     active ? ctxAlpha(c.ink, 0.12) : QStringLiteral("transparent")));
        const double scale = p.scale;
        QObject::connect(cell, &QToolButton::clicked, cell, [controller, scale, tree, hooks] {
            tree.closeAll();
            floating_commands::fontSize(controller, scale);
            if (hooks.afterFormatting)
                hooks.afterFormatting();
        });
        row->addWidget(cell);
    }
    sizeAction->setDefaultWidget(sizeRow);
    sub->addAction(sizeAction);
    sub->addSeparator();
    addRow(sub, c, FloatingIcon::clearFormat, S::tr(QStringLiteral("Clear Formatting"), QStringLiteral("清除格式")), hasSelection,
           [controller] { floating_commands::clearFormatting(controller); });
}

void buildParagraphSubmenu(QMenu* sub, RichDocEditor& editor, const ContextMenuColors& c)
{
    const auto& cb = editor.config().callbacks;
    WysController* controller = editor.config().controller;
    std::optional<int> level;
    if (const auto& sel = editor.session().composer().selection()) {
        if (const auto* p = dynamic_cast<const ParagraphNode*>(editor.session().document().nodeById(sel->extent.nodeId).get()))
            level = headingLevelOf(*p).value_or(0);
    }
    // Each row runs the host's command, else the editor's own conversion.
    auto viaOps = [controller](std::function<void(EditingOps&)> f) {
        return [controller, f = std::move(f)] {
            if (controller)
                controller->runCommand([f](RichDocEditor& e) {
                    if (RichEditingSession* s = e.editing())
                        f(s->ops());
                });
        };
    };
    for (int l = 1; l <= 7; ++l) {
        const int value = l == 7 ? 0 : l;
        const QString label = l == 7 ? S::tr(QStringLiteral("Normal Text"), QStringLiteral("正文"))
                                     : S::tr(QStringLiteral("Heading %1"), QStringLiteral("标题 %1")).arg(l);
        std::function<void()> action = cb.onSetHeading ? std::function<void()>([f = cb.onSetHeading, value] { f(value); })
                                                       : viaOps([value](EditingOps& o) { o.safeHeading(value); });
        QAction* a = addRow(sub, c, std::nullopt, label, true, action);
        a->setCheckable(true);
        a->setChecked(level && *level == value);
    }
    sub->addSeparator();
    auto hostOr = [&](const std::function<void()>& host, std::function<void(EditingOps&)> own) {
        return host ? host : viaOps(std::move(own));
    };
    addRow(sub, c, std::nullopt, S::tr(QStringLiteral("Bullet List"), QStringLiteral("无序列表")), true,
           hostOr(cb.onBulletList, [](EditingOps& o) { o.toggleUnorderedListNode(); }));
    addRow(sub, c, std::nullopt, S::tr(QStringLiteral("Numbered List"), QStringLiteral("有序列表")), true,
           hostOr(cb.onNumberedList, [](EditingOps& o) { o.toggleOrderedListNode(); }));
    addRow(sub, c, FloatingIcon::check, S::tr(QStringLiteral("Checklist"), QStringLiteral("任务列表")), true,
           hostOr(cb.onChecklist, [](EditingOps& o) { o.toggleTaskNode(); }));
    sub->addSeparator();
    addRow(sub, c, std::nullopt, S::tr(QStringLiteral("Blockquote"), QStringLiteral("引用")), true,
           hostOr(cb.onBlockquote, [](EditingOps& o) { o.toggleBlockquoteNode(); }));
    addRow(sub, c, std::nullopt, S::tr(QStringLiteral("Collapsible Block"), QStringLiteral("折叠块")), bool(cb.onCollapsible),
           cb.onCollapsible, S::tr(QStringLiteral("Not available in this editor"), QStringLiteral("此编辑器中不可用")));
    sub->addSeparator();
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
        addRow(sub, c, a.icon, S::tr(QString::fromUtf8(a.en), QString::fromUtf8(a.zh)), true,
               [controller, value] { floating_commands::setAlign(controller, value); });
    }
}

void buildInsertSubmenu(QMenu* sub, RichDocEditor& editor, const ContextMenuColors& c, const EditorContextMenuHooks& hooks)
{
    const auto& cb = editor.config().callbacks;
    WysController* controller = editor.config().controller;
    const QString unavailable = S::tr(QStringLiteral("Not available in this editor"), QStringLiteral("此编辑器中不可用"));
    auto host = [&](const std::optional<FloatingIcon>& icon, const QString& label, const std::function<void()>& f) {
        addRow(sub, c, icon, label, bool(f), f, unavailable);
    };
    addRow(sub, c, FloatingIcon::link, S::tr(QStringLiteral("Link"), QStringLiteral("链接")), bool(hooks.onLink), hooks.onLink);
    host(std::nullopt, S::tr(QStringLiteral("Image"), QStringLiteral("图片")), cb.onInsertImage);
    addRow(sub, c, std::nullopt, S::tr(QStringLiteral("Inline Code"), QStringLiteral("行内代码")), true, [controller] {
        if (controller)
            controller->codeInline();
    });
    host(std::nullopt, S::tr(QStringLiteral("Horizontal Rule"), QStringLiteral("分隔线")), {});
    sub->addSeparator();
    host(std::nullopt, S::tr(QStringLiteral("Table"), QStringLiteral("表格")), cb.onInsertTable);
    std::function<void()> codeBlock = cb.onInsertCodeBlock;
    if (!codeBlock)
        codeBlock = [controller] {
            if (controller)
                controller->runCommand([](RichDocEditor& e) {
                    if (RichEditingSession* s = e.editing())
                        s->ops().toggleCodeBlockNode();
                });
        };
    host(std::nullopt, S::tr(QStringLiteral("Code Block"), QStringLiteral("代码块")), codeBlock);
    host(std::nullopt, S::tr(QStringLiteral("Attachment"), QStringLiteral("附件")), cb.onInsertAttachment);
    host(std::nullopt, S::tr(QStringLiteral("Math Formula"), QStringLiteral("数学公式")), cb.onInsertMathFormula);
    host(std::nullopt, S::tr(QStringLiteral("Formula Editor"), QStringLiteral("公式编辑器")), {});
    sub->addSeparator();
    host(std::nullopt, S::tr(QStringLiteral("Diagram"), QStringLiteral("流程图")), cb.onInsertDiagram);
    host(std::nullopt, S::tr(QStringLiteral("Whiteboard"), QStringLiteral("白板")), cb.onInsertWhiteboard);
    host(std::nullopt, S::tr(QStringLiteral("Drawing"), QStringLiteral("画板")), cb.onInsertDrawing);
    sub->addSeparator();
    host(FloatingIcon::pen, S::tr(QStringLiteral("Decorations"), QStringLiteral("装饰")), cb.onOpenDecorations);
}

void buildAiSubmenu(QMenu* sub, const ContextMenuColors& c)
{
    // There is no language-model layer yet: every row says why it cannot run.
    const QString reason = S::tr(QStringLiteral("No AI provider is configured"), QStringLiteral("尚未配置 AI 服务"));
    const std::pair<const char*, const char*> rows[] = {
        {"Continue Writing", "续写"},  {"Rewrite", "改写"},   {"Translate", "翻译"}, {"Summarize", "总结"},
        {"Explain", "解释"},           {nullptr, nullptr},    {"Ask AI\u2026", "告诉 AI 怎么做\u2026"},
        {nullptr, nullptr},            {"AI Template...", "AI 模板..."}, {"Extract Action Items", "提取行动项"},
        {"Extract Key Points", "提取要点"}, {"Generate Outline", "生成大纲"}, {"Summary Card", "摘要卡片"}};
    for (const auto& [en, zh] : rows) {
        if (!en) {
            sub->addSeparator();
            continue;
        }
        addRow(sub, c, std::nullopt, S::tr(QString::fromUtf8(en), QString::fromUtf8(zh)), false, {}, reason);
    }
}

void buildListNumberSubmenu(QMenu* sub, RichDocEditor& editor, const ContextMenuColors& c, const QString& itemId)
{
    QPointer<RichDocEditor> guard = &editor;
    const std::optional<QString> first = editor.orderedListRunStart(itemId);
    const QString runId = first.value_or(itemId);
    const bool hasStart = editor.session().document().registries().listStartNumber(runId).has_value();
    auto setStart = [guard, runId](std::optional<int> n) {
        return [guard, runId, n] {
            if (!guard || !guard->editing())
                return;
            guard->editing()->ops().setListStartNumber(runId, n);
            guard->session().noteEdit();
            guard->session().markDirty();
            if (guard->view())
                guard->view()->refreshListOrdinals();
        };
    };
    addRow(sub, c, FloatingIcon::chevronRight, S::tr(QStringLiteral("Continue Numbering"), QStringLiteral("继续编号")), hasStart,
           setStart(std::nullopt));
    addRow(sub, c, std::nullopt, S::tr(QStringLiteral("Restart at 1"), QStringLiteral("从 1 开始")), true, setStart(1));
    sub->addSeparator();
    addRow(sub, c, FloatingIcon::pen, S::tr(QStringLiteral("Set Start Value..."), QStringLiteral("设置起始值...")), true,
           [guard, itemId] {
               // After the menus have gone, so the dialog gets the focus.
               QMetaObject::invokeMethod(
                   guard.data(), [guard, itemId] {
                       if (guard)
                           guard->showSetListStartNumberDialog(itemId);
                   },
                   Qt::QueuedConnection);
           });
}

} // namespace

int editorContextMenuEstimate(bool aiRow, bool listNumberRow, bool reminderRow)
{
    const int rows = 12 + int(aiRow) + int(listNumberRow) + int(reminderRow);
    return rows * 38 + 8 + 14;
}

QPoint editorContextMenuPosition(QPoint p, QSize window, int estimate, int topLimit, int bottomLimit)
{
    int x = p.x();
    int y = p.y();
    if (x + 260 + 8 > window.width())
        x = window.width() - 260 - 8;
    if (x < 8)
        x = 8;
    if (estimate > bottomLimit - y)
        y = estimate > y - topLimit ? topLimit : y - estimate;
    if (y < topLimit)
        y = topLimit;
    return {x, y};
}

QMenu* showEditorContextMenu(RichDocEditor& editor, QPoint globalPos, EditorContextMenuHooks hooks)
{
    selectAtomicNodeUnder(editor, globalPos);
    const auto& sel = editor.session().composer().selection();
    const bool hasSelection = sel && !sel->isCollapsed();
    const NodePtr listItem = orderedListItemAtBase(editor);
    const bool pasteable = clipboardHasPasteable();
    const auto& s = editor.config().settings;
    const auto& cb = editor.config().callbacks;
    const ContextMenuColors c{popupPaperOr(s.paperColorHex, editor.palette().color(QPalette::Window)),
                              popupInkFor(s.paperColorHex, s.fontColorHex)};
    WysController* controller = editor.config().controller;
    const bool showReminder = !hasSelection && bool(cb.onSetReminder);

    auto* menu = new QMenu(&editor);
    menu->setObjectName(QStringLiteral("editorContextMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(contextMenuStyle(c));
    menu->setFixedWidth(260);
    menu->setToolTipsVisible(true);
    MenuTree tree{menu};

    addRow(menu, c, FloatingIcon::cut, S::tr(QStringLiteral("Cut"), QStringLiteral("剪切")), hasSelection,
           [controller] { floating_commands::cut(controller); });
    addRow(menu, c, FloatingIcon::copy, S::tr(QStringLiteral("Copy"), QStringLiteral("复制")), hasSelection,
           [controller] { floating_commands::copy(controller); });
    addRow(menu, c, FloatingIcon::paste, S::tr(QStringLiteral("Paste"), QStringLiteral("粘贴")), pasteable,
           [controller] { floating_commands::paste(controller); });
    addRow(menu, c, FloatingIcon::pastePlain, S::tr(QStringLiteral("Paste Plain Text"), QStringLiteral("粘贴纯文本")), pasteable,
           [controller] { floating_commands::pasteAsPlainText(controller); });
    menu->addSeparator();
    buildFormatSubmenu(addSubmenu(menu, c, FloatingIcon::bold, S::tr(QStringLiteral("Format"), QStringLiteral("格式")), 280,
                                  QStringLiteral("formatSubmenu")),
                       editor, c, hasSelection, tree, hooks);
    buildParagraphSubmenu(addSubmenu(menu, c, FloatingIcon::alignLeft, S::tr(QStringLiteral("Paragraph"), QStringLiteral("段落")),
                                     200, QStringLiteral("paragraphSubmenu")),
                          editor, c);
    buildInsertSubmenu(addSubmenu(menu, c, FloatingIcon::link, S::tr(QStringLiteral("Insert"), QStringLiteral("插入")), 220,
                                  QStringLiteral("insertSubmenu")),
                       editor, c, hooks);
    buildAiSubmenu(addSubmenu(menu, c, FloatingIcon::sparkles, S::tr(QStringLiteral("AI Operations"), QStringLiteral("AI 操作")),
                              220, QStringLiteral("aiSubmenu")),
                   c);
    if (listItem)
        buildListNumberSubmenu(addSubmenu(menu, c, std::nullopt, S::tr(QStringLiteral("List Number"), QStringLiteral("列表编号")),
                                          200, QStringLiteral("listNumberSubmenu")),
                               editor, c, listItem->id());
    menu->addSeparator();
    const QString unavailable = S::tr(QStringLiteral("Not available in this editor"), QStringLiteral("此编辑器中不可用"));
    addRow(menu, c, std::nullopt, S::tr(QStringLiteral("Find & Replace"), QStringLiteral("查找替换")), bool(cb.onFindReplace),
           cb.onFindReplace, unavailable);
    addRow(menu, c, std::nullopt, S::tr(QStringLiteral("Print Note"), QStringLiteral("打印笔记")), bool(cb.onPrint), cb.onPrint,
           unavailable);
    addRow(menu, c, std::nullopt, S::tr(QStringLiteral("Export..."), QStringLiteral("导出...")), bool(cb.onExportNote),
           cb.onExportNote, unavailable);
    addRow(menu, c, std::nullopt, S::tr(QStringLiteral("Send to Device"), QStringLiteral("发送到设备")), bool(cb.onSendToDevice),
           cb.onSendToDevice, unavailable);
    addRow(menu, c, std::nullopt, S::tr(QStringLiteral("Note History"), QStringLiteral("笔记历史")), bool(cb.onShowHistory),
           cb.onShowHistory, unavailable);
    if (showReminder)
        addRow(menu, c, std::nullopt,
               s.hasReminder ? S::tr(QStringLiteral("Edit reminder"), QStringLiteral("编辑提醒"))
                             : S::tr(QStringLiteral("Remind me..."), QStringLiteral("提醒我...")),
               true, cb.onSetReminder);

    // Every row closes the whole menu tree once its action has started.
    QPointer<QMenu> root = menu;
    QList<QMenu*> menus = menu->findChildren<QMenu*>();
    menus.prepend(menu);
    for (QMenu* m : menus)
        QObject::connect(m, &QMenu::triggered, menu, [root] {
            QMetaObject::invokeMethod(
                root.data(), [root] {
                    if (root)
                        root->close();
                },
                Qt::QueuedConnection);
        });

    // Placement in the window: right edge kept 8 px inside, upwards when there is no room below.
    QWidget* window = editor.window();
    const QPoint local = window->mapFromGlobal(globalPos);
    const int estimate = std::max(editorContextMenuEstimate(true, bool(listItem), showReminder), menu->sizeHint().height());
    const QPoint at = editorContextMenuPosition(local, window->size(), estimate, 8, window->height() - 8);
    menu->popup(window->mapToGlobal(at));
    return menu;
}

} // namespace zn
