#pragma once
#include "core/editor/completion/wiki_completion.h"
#include "core/editor/ops/wiki_link_writer.h"
#include "widgets/rich_doc_editor/keyboard_action.h"
#include "widgets/rich_editor/completion/wiki_link_list.h"

#include <QColor>
#include <QHash>
#include <QPointer>

#include <functional>
#include <memory>

namespace zn {

class DocumentView;

struct WikiCompletionHost {
    // Where titles and blocks come from; none: only the note's own title is known.
    std::function<std::shared_ptr<WikiLinkCandidates>()> candidates;
    std::function<QString()> currentNoteTitle;
    std::function<QColor()> paperColor;
    std::function<QColor()> inkColor;
};

// Wiki-link completion in one view: "[[" opens the list of note titles filtered by what
// follows; "#" after a note name (inside "[[" or right after a written link) lists that
// note's headings, "#^" all its blocks. A heading or block row writes the link at once;
// a title row writes "[[Title]]" with the caret before "]]" and the text becomes a link
// once the caret leaves (the pending link). The view must outlive the controller.
class WikiCompletionController {
public:
    WikiCompletionController(DocumentView& view, WikiCompletionHost host);
    ~WikiCompletionController();
    WikiCompletionController(const WikiCompletionController&) = delete;
    WikiCompletionController& operator=(const WikiCompletionController&) = delete;

    void onSelectionChanged();
    ExecutionInstruction onKey(const QKeyEvent& event);
    // Applies a row (as a click or Enter does).
    void insert(const QString& insertText, int start, const QString& displayText);
    void dismiss();

    bool isOpen() const { return _list != nullptr; }
    bool isLoading() const { return _loading; }
    const std::vector<WikiCompletion>& rows() const { return _rows; }
    int selectedIndex() const { return _selected; }
    const PendingWikiLink& pending() const { return _pending; }
    WikiLinkList* list() const { return _list; }

    // A fetch answered (called by the fetch; public for the coroutine).
    void onBlocksFetched(int seq, const QString& lowerNote, std::optional<std::vector<NoteBlockInfo>> blocks,
                         bool blockMode, const QString& rest, const QString& title, bool linkingSelf);

private:
    void open(int start, const QString& query);
    void applyBlockCandidates(const std::vector<NoteBlockInfo>& blocks, bool blockMode, const QString& rest,
                              const QString& title, bool linkingSelf);
    void present();
    std::shared_ptr<WikiLinkCandidates> source() const;

    DocumentView& _view;
    WikiCompletionHost _host;
    QPointer<WikiLinkList> _list;
    std::vector<WikiCompletion> _rows;
    int _selected = 0;
    int _start = 0;
    bool _loading = false;
    int _requestSeq = 0;
    QHash<QString, std::vector<NoteBlockInfo>> _blockCache; // by lower-cased title
    bool _suppressNextTrigger = false;
    PendingWikiLink _pending;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace zn
