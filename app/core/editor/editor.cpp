#include "core/editor/editor.h"

#include "utils/log_categories.h"

#include <QDateTime>

#include <typeinfo>

namespace zn {

namespace {

// What went wrong, without the message: an attribution's text (a link's address) or a
// command's may quote the note.
QString failureKind(const std::exception& e)
{
    if (const auto* o = dynamic_cast<const IncompatibleOverlappingAttributionsException*>(&e))
        return QStringLiteral("overlapping attributions %1 and %2").arg(o->existing->id(), o->added->id());
    return QString::fromLatin1(typeid(e).name());
}

} // namespace

class Editor::Executor : public CommandExecutor {
public:
    explicit Executor(Editor& editor) : _editor(editor) {}
    void executeCommand(EditCommand& command) override { command.execute(_editor._context, *this); }
    void logChanges(const std::vector<EditEvent>& events) override
    {
        _editor._events.insert(_editor._events.end(), events.begin(), events.end());
    }

private:
    Editor& _editor;
};

Editor::Editor(MutableDocument& document, DocumentComposer& composer, std::vector<EditRequestHandler> requestHandlers,
               std::vector<std::shared_ptr<EditReaction>> reactions)
    : _document(document)
    , _composer(composer)
    , _context{document, composer, *this}
    , _handlers(std::move(requestHandlers))
    , _reactions(std::move(reactions))
{
    _document.setStepObserver([this](const DocumentChange& c) { onStep(c); },
                              [this] { afterDocumentListeners(); });
}

Editor::~Editor()
{
    _document.setStepObserver({}, {});
    if (_composerPaused)
        _composer.resumeSelectionNotifications();
}

void Editor::addRequestHandler(EditRequestHandler handler, bool inFront)
{
    if (inFront)
        _handlers.insert(_handlers.begin(), std::move(handler));
    else
        _handlers.push_back(std::move(handler));
}

int Editor::addListener(EditListener listener)
{
    const int id = _nextListenerId++;
    _listeners.emplace_back(id, std::move(listener));
    return id;
}

void Editor::removeListener(int id)
{
    std::erase_if(_listeners, [id](const auto& l) { return l.first == id; });
}

std::unique_ptr<EditCommand> Editor::commandFor(const EditRequest& request) const
{
    for (const auto& h : _handlers)
        if (auto cmd = h(request))
            return cmd;
    return nullptr;
}

void Editor::begin()
{
    if (_depth++ > 0)
        return;
    _events.clear();
    _document.beginTransaction();
    if (!_composerPaused) {
        _composer.pauseSelectionNotifications();
        _composerPaused = true;
    }
}

void Editor::finish()
{
    if (_depth == 0 || --_depth > 0)
        return;
    if (!_reactions.empty() && !_events.empty() && !_reacting) {
        _reacting = true;
        ++_depth; // requests of reactions join this transaction
        const auto changeList = _events;
        for (const auto& r : _reactions) {
            try {
                r->react(_context, *this, changeList);
            } catch (const std::exception& e) {
                qCWarning(lcEditor).noquote() << "reaction failed:" << failureKind(e);
            }
        }
        --_depth;
        _reacting = false;
    }
    _document.endTransaction(); // document listeners, then afterDocumentListeners()
}

void Editor::startTransaction() { begin(); }
void Editor::endTransaction() { finish(); }

bool Editor::execute(const std::vector<EditRequestPtr>& requests)
{
    begin();
    const int checkpoint = _document.checkpoint();
    const auto selectionBefore = _composer.selection();
    const auto reasonBefore = _composer.latestSelectionChangeReason();
    const auto regionBefore = _composer.composingRegion();
    const size_t eventsBefore = _events.size();
    bool ok = true;
    try {
        Executor executor(*this);
        for (const auto& request : requests) {
            if (!request)
                continue;
            auto command = commandFor(*request);
            if (!command) {
                qCWarning(lcEditor) << "no handler for request" << typeid(*request).name();
                ok = false;
                break;
            }
            command->execute(_context, executor);
        }
    } catch (const std::exception& e) {
        qCWarning(lcEditor).noquote() << "command failed, batch undone:" << failureKind(e);
        ok = false;
    }
    if (!ok) {
        _document.rollbackTo(checkpoint);
        _composer.setSelectionWithReason(selectionBefore, reasonBefore);
        _composer.setComposingRegion(regionBefore);
        _events.resize(eventsBefore);
    }
    finish();
    return ok;
}

void Editor::onStep(const DocumentChange& change)
{
    if (_depth == 0 && !_composerPaused) {
        // A direct step: report it like a transaction of its own (joined by further
        // direct steps until the document's transaction ends).
        _events.clear();
        _composer.pauseSelectionNotifications();
        _composerPaused = true;
    }
    _events.emplace_back(change);

    const auto& selection = _composer.selection();
    if (selection) {
        auto base = mapPosition(selection->base, change, _document);
        auto extent = mapPosition(selection->extent, change, _document);
        std::optional<DocumentSelection> mapped;
        if (base && extent)
            mapped = DocumentSelection{*base, *extent};
        else if (base || extent)
            mapped = DocumentSelection::collapsed(base ? *base : *extent);
        if (mapped != selection) {
            SelectionChangeEvent ev{selection, mapped, SelectionReason::contentChange};
            _composer.setSelectionWithReason(mapped, SelectionReason::contentChange);
            _events.emplace_back(ev);
        }
    }
    const auto& region = _composer.composingRegion();
    if (region) {
        auto start = mapPosition(region->start, change, _document);
        auto end = mapPosition(region->end, change, _document);
        std::optional<DocumentRange> mapped;
        if (start && end && start->nodeId == region->start.nodeId && end->nodeId == region->end.nodeId)
            mapped = DocumentRange{*start, *end};
        if (mapped != region) {
            ComposingRegionChangeEvent ev{region, mapped};
            _composer.setComposingRegion(mapped);
            _events.emplace_back(ev);
        }
    }
}

void Editor::afterDocumentListeners()
{
    if (_depth > 0)
        return; // a direct step inside our own transaction: we report at the end
    if (_composerPaused) {
        _composerPaused = false;
        _composer.resumeSelectionNotifications();
    }
    if (_events.empty())
        return;
    const auto events = std::move(_events);
    _events.clear();
    const auto listeners = _listeners;
    for (const auto& [id, fn] : listeners) {
        const bool stillThere = std::any_of(_listeners.begin(), _listeners.end(),
                                            [id = id](const auto& l) { return l.first == id; });
        if (stillThere)
            fn(events);
    }
}

QString Editor::newNodeId()
{
    QString id;
    do {
        id = QStringLiteral("n_%1_%2").arg(QDateTime::currentMSecsSinceEpoch() * 1000).arg(_idSeq++);
    } while (_document.contains(id));
    return id;
}

} // namespace zn
