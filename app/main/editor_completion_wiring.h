#pragma once
#include "core/editor/completion/wiki_link_candidates.h"

#include <memory>

class QWidget;

namespace zn {

class NoteListModel;

// Wiki-link candidates from the vault's note list: every title followed by the aliases
// that are not also a title, and a note's headings (and blocks marked "^id") read from its
// text. The model must outlive the candidates.
class NoteListWikiCandidates : public WikiLinkCandidates {
public:
    explicit NoteListWikiCandidates(const NoteListModel* model) : _model(model) {}
    QStringList knownTitles() const override;
    QCoro::Task<std::optional<std::vector<NoteBlockInfo>>> fetchBlocks(QString title) override;

    // The headings and marked blocks of a note's Markdown, in order.
    static std::vector<NoteBlockInfo> blocksOfMarkdown(const QString& markdown);

private:
    const NoteListModel* _model;
};

// Every editor inside the window completes wiki links from the model's notes.
void installEditorCompletion(QWidget* window, const NoteListModel* model);

} // namespace zn
