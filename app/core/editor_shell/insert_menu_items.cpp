#include "core/editor_shell/insert_menu_items.h"

#include "l10n/s.h"

namespace zn {

QString InsertMenuItem::label() const { return S::tr(labelEn, labelZh); }

const std::vector<InsertMenuItem>& insertMenuItems()
{
    static const std::vector<InsertMenuItem> items = {
        {QStringLiteral("link"), QStringLiteral("insert-link"), QStringLiteral("Link"), QStringLiteral("链接"), false},
        {QStringLiteral("image"), QStringLiteral("insert-image"), QStringLiteral("Image"), QStringLiteral("图片"), false},
        {QStringLiteral("codeInline"), QStringLiteral("code-context"), QStringLiteral("Inline Code"),
         QStringLiteral("行内代码"), false},
        {QStringLiteral("hr"), QStringLiteral("insert-horizontal-rule"), QStringLiteral("Horizontal Rule"),
         QStringLiteral("分隔线"), true},
        {QStringLiteral("table"), QStringLiteral("insert-table"), QStringLiteral("Table"), QStringLiteral("表格"), false},
        {QStringLiteral("fenceCode"), QStringLiteral("code-block"), QStringLiteral("Code Block"), QStringLiteral("代码块"),
         false},
        {QStringLiteral("quote"), QStringLiteral("format-text-blockquote"), QStringLiteral("Blockquote"),
         QStringLiteral("引用"), false},
        {QStringLiteral("fold"), QStringLiteral("fold"), QStringLiteral("Collapsible Block"), QStringLiteral("折叠块"),
         false},
        {QStringLiteral("attach"), QStringLiteral("mail-attachment"), QStringLiteral("Attachment"), QStringLiteral("附件"),
         false},
        {QStringLiteral("math"), QStringLiteral("formula"), QStringLiteral("Math Formula"), QStringLiteral("数学公式"), true},
        {QStringLiteral("diagram"), QStringLiteral("labplot-flowchart"), QStringLiteral("Diagram"), QStringLiteral("流程图"),
         false},
        {QStringLiteral("canvas"), QStringLiteral("view-grid"), QStringLiteral("Whiteboard"), QStringLiteral("白板"), false},
        {QStringLiteral("inkCanvas"), QStringLiteral("draw-freehand"), QStringLiteral("Drawing"), QStringLiteral("画板"),
         true},
        {QStringLiteral("decoration"), QStringLiteral("document-edit"), QStringLiteral("Decorations"),
         QStringLiteral("装饰"), false},
    };
    return items;
}

std::vector<InsertMenuItem> filterInsertMenuItems(const QString& query)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return insertMenuItems();
    std::vector<InsertMenuItem> out;
    for (const auto& item : insertMenuItems())
        if (item.label().toLower().contains(q) || item.id.toLower().contains(q))
            out.push_back(item);
    return out;
}

std::function<void()> InsertMenuActions::forId(const QString& id) const
{
    const std::pair<const char*, const std::function<void()>*> table[] = {
        {"link", &onLink},           {"image", &onImage},         {"codeInline", &onCodeInline},
        {"hr", &onHr},               {"table", &onTable},         {"fenceCode", &onFenceCode},
        {"quote", &onQuote},         {"fold", &onFold},           {"attach", &onAttach},
        {"math", &onMath},           {"diagram", &onDiagram},     {"canvas", &onCanvas},
        {"inkCanvas", &onInkCanvas}, {"decoration", &onDecoration}};
    for (const auto& [key, action] : table)
        if (id == QLatin1String(key))
            return *action;
    return {};
}

} // namespace zn
