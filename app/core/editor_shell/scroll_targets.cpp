#include "core/editor_shell/scroll_targets.h"

#include "core/editor/codec/draft_text_spans.h"
#include "core/editor/codec/text_style_helpers.h"
#include "core/editor/mutable_document.h"

namespace zn {

namespace {

const ParagraphNode* asParagraph(const NodePtr& n) { return dynamic_cast<const ParagraphNode*>(n.get()); }

bool isTextBlock(const NodePtr& n)
{
    return asParagraph(n) || dynamic_cast<const ListItemNode*>(n.get()) || dynamic_cast<const TaskNode*>(n.get());
}

QString textOf(const NodePtr& n)
{
    const auto* t = dynamic_cast<const TextNode*>(n.get());
    return t ? t->text().toPlainText() : QString();
}

std::optional<int> levelOf(const NodePtr& n)
{
    const auto* p = asParagraph(n);
    if (!p)
        return std::nullopt;
    if (auto level = detectHeadingLevelFromAttr(p->text()))
        return level;
    const QVariant v = p->metadata().value(QStringLiteral("kxHeadingLevel"));
    bool ok = false;
    const int level = v.toInt(&ok);
    if (v.isValid() && ok && (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong
                              || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::UInt))
        return level;
    return std::nullopt;
}

} // namespace

std::optional<QString> findBlockByRef(const MutableDocument& document, const QString& ref)
{
    if (ref.isEmpty())
        return std::nullopt;
    const QString key = ref.startsWith(QLatin1Char('^')) ? ref.mid(1) : ref;
    if (key.isEmpty())
        return std::nullopt;
    const auto& nodes = document.nodes();
    for (const QString& id : {key, ref})
        if (document.indexOf(id) >= 0)
            return id;
    const QString anchor = QLatin1Char('^') + key;
    for (const auto& n : nodes)
        if (isTextBlock(n) && textOf(n).contains(anchor))
            return n->id();
    for (const auto& n : nodes)
        if (n->id().startsWith(key) || n->id().endsWith(key))
            return n->id();
    const QString lower = key.toLower();
    for (const auto& n : nodes)
        if (asParagraph(n) && levelOf(n) && textOf(n).toLower() == lower)
            return n->id();
    return std::nullopt;
}

std::optional<QString> findBlockByTaskText(const MutableDocument& document, const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QString t = kxTrim(text);
    if (t.isEmpty())
        return std::nullopt; // blank text would match every block
    const QString prefix = t.left(20);
    for (const auto& n : document.nodes()) {
        if (!isTextBlock(n))
            continue;
        const QString s = kxTrim(QString(textOf(n)).remove(QChar(0x200B)));
        if (!s.isEmpty() && (s.contains(t) || s.contains(prefix)))
            return n->id();
    }
    return std::nullopt;
}

std::optional<QString> findHeadingByIndex(const MutableDocument& document, int index)
{
    const int n = std::max(0, index) + 1;
    int seen = 0;
    for (const auto& node : document.nodes())
        if (levelOf(node) && ++seen == n)
            return node->id();
    return std::nullopt;
}

std::optional<int> headingLevelOf(const MutableDocument& document, const QString& nodeId)
{
    const NodePtr n = document.nodeById(nodeId);
    return n ? levelOf(n) : std::nullopt;
}

} // namespace zn
