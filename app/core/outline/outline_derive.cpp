#include "core/outline/outline_derive.h"

#include "core/editor/codec/text_style_helpers.h"
#include "core/editor/document_node.h"
#include "core/editor/mutable_document.h"

#include <QRegularExpression>

namespace zn {

BlockOutline deriveBlockOutline(const MutableDocument& document)
{
    BlockOutline out;
    int next = 0;
    for (const NodePtr& node : document.nodes()) {
        if (auto task = std::dynamic_pointer_cast<const TaskNode>(node)) {
            out.tasks << OutlineTaskItem{task->text().toPlainText().trimmed(), task->isComplete(), task->indent()};
            continue;
        }
        auto paragraph = std::dynamic_pointer_cast<const ParagraphNode>(node);
        if (!paragraph)
            continue;
        const auto level = headingLevelOf(*paragraph);
        if (!level || *level < 1 || *level > 6)
            continue;
        const QString text = paragraph->text().toPlainText().trimmed();
        if (text.isEmpty())
            continue;
        out.items << OutlineItem{*level, text, next++};
        out.nodeIds << paragraph->id();
    }
    return out;
}

QList<OutlineItem> deriveMarkdownOutline(const QString& markdown)
{
    static const QRegularExpression heading(QStringLiteral("^ {0,3}(#{1,6})(?:[ \\t]+(.*?))?[ \\t]*$"));
    static const QRegularExpression closing(QStringLiteral("[ \\t]+#+$"));
    static const QRegularExpression fence(QStringLiteral("^ {0,3}(`{3,}|~{3,})"));
    QList<OutlineItem> items;
    QString openFence;
    int start = 0;
    while (start <= markdown.size()) {
        int end = markdown.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = int(markdown.size());
        QString line = markdown.mid(start, end - start);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const auto f = fence.match(line);
        if (f.hasMatch()) {
            const QString marker = f.captured(1);
            if (openFence.isEmpty())
                openFence = marker;
            else if (marker.at(0) == openFence.at(0) && marker.size() >= openFence.size())
                openFence.clear();
        } else if (openFence.isEmpty()) {
            const auto m = heading.match(line);
            if (m.hasMatch()) {
                QString text = m.captured(2);
                text.remove(closing);
                text = text.trimmed();
                if (text == QStringLiteral("#") || text.isEmpty())
                    text.clear();
                if (!text.isEmpty())
                    items << OutlineItem{int(m.captured(1).size()), text, start};
            }
        }
        if (end >= markdown.size())
            break;
        start = end + 1;
    }
    return items;
}

} // namespace zn
