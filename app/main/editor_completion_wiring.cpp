#include "main/editor_completion_wiring.h"

#include "models/note_entry.h"
#include "services/library/note_list_model.h"
#include "widgets/rich_editor/completion/wiki_candidates_holder.h"

#include <QRegularExpression>
#include <QSet>

namespace zn {

QStringList NoteListWikiCandidates::knownTitles() const
{
    QStringList titles;
    QSet<QString> lower;
    for (const NoteEntry& note : _model->notes()) {
        const QString t = note.title();
        if (t.trimmed().isEmpty())
            continue;
        titles << t;
        lower.insert(t.trimmed().toLower());
    }
    for (const NoteEntry& note : _model->notes())
        for (const QString& alias : note.meta.aliases) {
            const QString key = alias.trimmed().toLower();
            if (key.isEmpty() || lower.contains(key))
                continue;
            lower.insert(key);
            titles << alias;
        }
    return titles;
}

std::vector<NoteBlockInfo> NoteListWikiCandidates::blocksOfMarkdown(const QString& markdown)
{
    static const QRegularExpression heading(QStringLiteral("^(#{1,6})\\s+(.*?)\\s*#*\\s*$"));
    static const QRegularExpression marked(QStringLiteral("^(.*\\S)\\s+\\^([A-Za-z0-9_-]+)\\s*$"));
    std::vector<NoteBlockInfo> out;
    bool fence = false;
    for (const QString& raw : markdown.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("```"))) {
            fence = !fence;
            continue;
        }
        if (fence || line.isEmpty())
            continue;
        if (const auto h = heading.match(line); h.hasMatch()) {
            NoteBlockInfo b;
            b.blockType = QStringLiteral("heading") + QString::number(h.capturedLength(1));
            b.headingText = h.captured(2);
            b.preview = b.headingText.left(80);
            if (const auto m = marked.match(b.headingText); m.hasMatch()) {
                b.headingText = m.captured(1);
                b.blockId = m.captured(2);
            }
            out.push_back(std::move(b));
            continue;
        }
        if (const auto m = marked.match(line); m.hasMatch()) {
            NoteBlockInfo b;
            b.blockId = m.captured(2);
            const QString text = m.captured(1);
            b.preview = text.size() > 80 ? text.left(80) + QStringLiteral("...") : text;
            b.blockType = text.startsWith(QLatin1String("- [")) ? QStringLiteral("task")
                          : text.startsWith(QLatin1String("- ")) || text.startsWith(QLatin1String("* "))
                              ? QStringLiteral("list")
                          : text.startsWith(QLatin1Char('>')) ? QStringLiteral("blockquote")
                                                              : QStringLiteral("paragraph");
            out.push_back(std::move(b));
        }
    }
    return out;
}

QCoro::Task<std::optional<std::vector<NoteBlockInfo>>> NoteListWikiCandidates::fetchBlocks(QString title)
{
    const QString key = title.trimmed().toLower();
    for (const NoteEntry& note : _model->notes())
        if (note.title().trimmed().toLower() == key)
            co_return blocksOfMarkdown(note.text());
    co_return std::vector<NoteBlockInfo>{};
}

void installEditorCompletion(QWidget* window, const NoteListModel* model)
{
    WikiCandidatesHolder::install(window, std::make_shared<NoteListWikiCandidates>(model));
}

} // namespace zn
