#include "widgets/rich_editor/completion/wiki_completion_controller.h"

#include "utils/log_categories.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_editor/completion/wiki_link_list.h"

#include <QCoro/QCoroTask>

#include <algorithm>

namespace zn {

namespace {

// Only the note's own title: what an editor outside the main window knows.
class OwnTitleCandidates : public WikiLinkCandidates {
public:
    explicit OwnTitleCandidates(QString title) : _title(std::move(title)) {}
    QStringList knownTitles() const override { return _title.isEmpty() ? QStringList{} : QStringList{_title}; }
    QCoro::Task<std::optional<std::vector<NoteBlockInfo>>> fetchBlocks(QString) override
    {
        co_return std::vector<NoteBlockInfo>{};
    }

private:
    QString _title;
};

QCoro::Task<void> fetchWikiBlocks(std::weak_ptr<bool> alive, WikiCompletionController* self,
                                  std::shared_ptr<WikiLinkCandidates> source, QString title, QString lowerNote, int seq,
                                  bool blockMode, QString rest, bool linkingSelf)
{
    std::optional<std::vector<NoteBlockInfo>> blocks;
    try {
        auto fetch = source->fetchBlocks(title);
        blocks = co_await std::move(fetch);
    } catch (const std::exception& e) {
        qCWarning(lcEditor) << "wiki completion: reading a note's blocks failed:" << e.what();
    }
    if (alive.expired())
        co_return;
    self->onBlocksFetched(seq, lowerNote, std::move(blocks), blockMode, rest, title, linkingSelf);
}

} // namespace

WikiCompletionController::WikiCompletionController(DocumentView& view, WikiCompletionHost host)
    : _view(view), _host(std::move(host))
{
}

WikiCompletionController::~WikiCompletionController()
{
    *_alive = false;
    dismiss();
}

std::shared_ptr<WikiLinkCandidates> WikiCompletionController::source() const
{
    if (_host.candidates)
        if (auto s = _host.candidates())
            return s;
    return std::make_shared<OwnTitleCandidates>(_host.currentNoteTitle ? _host.currentNoteTitle() : QString());
}

void WikiCompletionController::onSelectionChanged()
{
    _pending.maybeFinalize(_view.editor());
    if (std::exchange(_suppressNextTrigger, false))
        return;
    const auto trigger = wikiTriggerAt(_view.document(), _view.composer().selection());
    if (!trigger) {
        dismiss();
        return;
    }
    open(trigger->start, trigger->query);
}

void WikiCompletionController::open(int start, const QString& query)
{
    _start = start;
    const auto heading = parseWikiHeadingQuery(query);
    const auto candidates = source();
    if (!heading) {
        _loading = false;
        const QStringList titles = candidates->suggestions(query);
        if (titles.isEmpty()) {
            dismiss();
            return;
        }
        _rows.clear();
        for (const QString& t : titles)
            _rows.push_back(WikiCompletion{t, t, t, std::nullopt});
        _selected = 0;
        present();
        return;
    }
    const QString lowerNote = heading->note.toLower();
    QString title;
    for (const QString& t : candidates->knownTitles())
        if (t.toLower() == lowerNote) {
            title = t;
            break;
        }
    if (title.isEmpty()) {
        dismiss();
        return;
    }
    const QString own = _host.currentNoteTitle ? _host.currentNoteTitle() : QString();
    const bool linkingSelf = own.trimmed().toLower() == lowerNote;
    if (const auto cached = _blockCache.constFind(lowerNote); cached != _blockCache.constEnd()) {
        _loading = false;
        applyBlockCandidates(*cached, heading->blockMode, heading->rest, title, linkingSelf);
        return;
    }
    _loading = true;
    _rows.clear();
    _selected = 0;
    present();
    const int seq = ++_requestSeq;
    fetchWikiBlocks(_alive, this, candidates, title, lowerNote, seq, heading->blockMode, heading->rest, linkingSelf);
}

void WikiCompletionController::onBlocksFetched(int seq, const QString& lowerNote,
                                               std::optional<std::vector<NoteBlockInfo>> blocks, bool blockMode,
                                               const QString& rest, const QString& title, bool linkingSelf)
{
    if (seq != _requestSeq)
        return; // a newer request was made
    if (!blocks) {
        _loading = false;
        dismiss();
        return;
    }
    _blockCache.insert(lowerNote, *blocks);
    if (!isOpen())
        return;
    _loading = false;
    applyBlockCandidates(*blocks, blockMode, rest, title, linkingSelf);
}

void WikiCompletionController::applyBlockCandidates(const std::vector<NoteBlockInfo>& blocks, bool blockMode,
                                                    const QString& rest, const QString& title, bool linkingSelf)
{
    auto rows = buildInlineWikiCompletions(blockMode, blocks, title, linkingSelf, rest);
    if (rows.empty()) {
        dismiss();
        return;
    }
    _rows = std::move(rows);
    _selected = 0;
    present();
}

void WikiCompletionController::present()
{
    WikiLinkList::Config c;
    c.rows = _rows;
    c.selectedIndex = _selected;
    c.loading = _loading;
    c.paperColor = _host.paperColor ? _host.paperColor() : QColor(Qt::white);
    c.inkColor = _host.inkColor ? _host.inkColor() : QColor(Qt::black);
    std::weak_ptr<bool> alive = _alive;
    c.onChoose = [this, alive](int index) {
        if (alive.expired() || index < 0 || index >= int(_rows.size()))
            return;
        const WikiCompletion row = _rows[size_t(index)];
        insert(row.insertText, _start, row.displayText);
    };
    if (_list) {
        _list->reconfigure(std::move(c));
        _view.overlays().reposition();
        return;
    }
    _list = new WikiLinkList(std::move(c), &_view);
    _list->setFocusPolicy(Qt::NoFocus);
    DocumentView* view = &_view;
    _view.overlays().show(
        _list,
        [view]() -> std::optional<QRectF> {
            const auto& sel = view->composer().selection();
            if (!sel)
                return std::nullopt;
            return view->rectForPosition(sel->extent);
        },
        OverlayLayer::Placement::below, QPoint(0, 8));
}

void WikiCompletionController::dismiss()
{
    _loading = false;
    if (!_list)
        return;
    _view.overlays().remove(_list.data());
    _list->hide();
    _list->deleteLater();
    _list = nullptr;
}

ExecutionInstruction WikiCompletionController::onKey(const QKeyEvent& event)
{
    using I = ExecutionInstruction;
    if (!isOpen() || event.type() != QEvent::KeyPress || (_rows.empty() && !_loading))
        return I::continueExecution;
    const int key = event.key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (_rows.empty()) { // loading
        if (key == Qt::Key_Escape) {
            dismiss();
            return I::haltExecution;
        }
        return key == Qt::Key_Down || key == Qt::Key_Up || enter ? I::haltExecution : I::continueExecution;
    }
    const int n = int(_rows.size());
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
        _selected = (_selected + (key == Qt::Key_Down ? 1 : n - 1)) % n;
        present();
        if (_list)
            _list->scrollToSelected();
        return I::haltExecution;
    }
    if (enter) {
        const auto& sel = _view.composer().selection();
        const auto* pos = sel ? asTextPosition(sel->extent.nodePosition) : nullptr;
        const auto para = sel ? _view.document().nodeAs<ParagraphNode>(sel->extent.nodeId) : nullptr;
        if (pos && para && _start >= 0 && pos->offset >= _start && pos->offset <= para->text().length()) {
            const WikiCompletion row = _rows[size_t(std::clamp(_selected, 0, n - 1))];
            insert(row.insertText, _start, row.displayText);
            return I::haltExecution;
        }
        dismiss();
        return I::continueExecution;
    }
    if (key == Qt::Key_Escape) {
        dismiss();
        return I::haltExecution;
    }
    return I::continueExecution;
}

void WikiCompletionController::insert(const QString& insertText, int start, const QString& displayText)
{
    // A title is written as bracket text: the list must not reopen for it.
    const bool title = !insertText.contains(QLatin1Char('#'));
    const bool before = _suppressNextTrigger;
    if (title)
        _suppressNextTrigger = true;
    if (!applyWikiCompletion(_view.editor(), _pending, insertText, start, displayText)) {
        _suppressNextTrigger = before;
        return;
    }
    dismiss();
    if (!_view.hasFocus())
        _view.setFocus(Qt::OtherFocusReason);
}

} // namespace zn
