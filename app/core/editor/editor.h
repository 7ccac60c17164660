#pragma once
#include "core/editor/document_composer.h"
#include "core/editor/mutable_document.h"

#include <memory>
#include <vector>

namespace zn {

class Editor;

// What a caller wants done (insert text, replace a node, change the selection). A plain,
// immutable record; request handlers turn it into an EditCommand. The program's own kinds
// define their own requests (KXInsertTableRowRequest, ...) the same way.
class EditRequest {
public:
    virtual ~EditRequest() = default;
};
using EditRequestPtr = std::shared_ptr<const EditRequest>;

template <typename T, typename... Args>
EditRequestPtr makeRequest(Args&&... args)
{
    return std::make_shared<const T>(T{std::forward<Args>(args)...});
}

// A change of the composer's selection within a transaction.
struct SelectionChangeEvent {
    std::optional<DocumentSelection> oldSelection;
    std::optional<DocumentSelection> newSelection;
    SelectionReason reason = SelectionReason::userInteraction;
};

struct ComposingRegionChangeEvent {
    std::optional<DocumentRange> oldRegion;
    std::optional<DocumentRange> newRegion;
};

// One entry of a transaction's change list: a document step or a composer change.
using EditEvent = std::variant<DocumentChange, SelectionChangeEvent, ComposingRegionChangeEvent>;

// What a command works on: the document, the composer and the editor itself.
struct EditContext {
    MutableDocument& document;
    DocumentComposer& composer;
    Editor& editor;
};

// Given to a running command: runs further commands at once, inside the same transaction,
// and takes events the command wants listeners to see beyond the document steps (which
// the document records by itself).
class CommandExecutor {
public:
    virtual ~CommandExecutor() = default;
    virtual void executeCommand(class EditCommand& command) = 0;
    virtual void logChanges(const std::vector<EditEvent>& events) = 0;
};

// Carries out one request by calling the document's steps and the composer. A command
// that throws undoes its whole batch (see Editor::execute).
class EditCommand {
public:
    virtual ~EditCommand() = default;
    virtual void execute(EditContext& context, CommandExecutor& executor) = 0;
};

// Answers the command for a request, or null to let the next handler try.
using EditRequestHandler = std::function<std::unique_ptr<EditCommand>(const EditRequest&)>;

// Runs once at the end of every transaction with its change list, before anyone is told;
// the requests it executes join the same transaction (and do not run the reactions again).
class EditReaction {
public:
    virtual ~EditReaction() = default;
    virtual void react(EditContext& context, Editor& editor, const std::vector<EditEvent>& changeList) = 0;
};

// The one way the program changes a document: execute() takes a batch of edit requests,
// finds each one's command through the request handlers (in order; the program's own
// handlers go in front of the defaults) and runs them as one transaction. The commands'
// steps map the composer's selection and composing region as they happen (ProseMirror
// style), so a caret follows the text it stands in.
//
// At the end of a transaction, in this order: the reactions run; the document listeners
// get the transaction's DocumentChangeLog; the selection listeners are told once if the
// selection changed; the edit listeners get the whole change list (document steps,
// selection and composing-region changes).
//
// A batch whose request has no handler, or whose command throws, is undone completely
// (document, selection and composing region as before the batch); execute() then answers
// false and nothing is reported. Steps made directly on the document outside execute() are
// mapped and reported the same way, as transactions of one step.
//
// The Editor does not own the document or the composer; both must outlive it. Undo is
// not part of the model: a snapshot history sits on top. UI thread only.
class Editor {
public:
    Editor(MutableDocument& document, DocumentComposer& composer,
           std::vector<EditRequestHandler> requestHandlers = defaultRequestHandlers(),
           std::vector<std::shared_ptr<EditReaction>> reactions = {});
    ~Editor();
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    // The framework's handlers for the standard requests (default_edit_commands.h).
    static std::vector<EditRequestHandler> defaultRequestHandlers();

    MutableDocument& document() { return _document; }
    DocumentComposer& composer() { return _composer; }
    EditContext& context() { return _context; }

    void addRequestHandler(EditRequestHandler handler, bool inFront = true);
    void addReaction(std::shared_ptr<EditReaction> reaction) { _reactions.push_back(std::move(reaction)); }

    using EditListener = std::function<void(const std::vector<EditEvent>&)>;
    int addListener(EditListener listener);
    void removeListener(int id);

    bool execute(const std::vector<EditRequestPtr>& requests);
    bool execute(const EditRequestPtr& request) { return execute(std::vector<EditRequestPtr>{request}); }

    // An explicit transaction spanning several execute() calls; the outermost end reports.
    void startTransaction();
    void endTransaction();
    bool isInTransaction() const { return _depth > 0; }

    // A new node id, "n_" + microseconds + "_" + a sequence number, not used in the document.
    QString newNodeId();

private:
    class Executor;
    void begin();
    void finish();
    void onStep(const DocumentChange& change);
    void afterDocumentListeners();
    std::unique_ptr<EditCommand> commandFor(const EditRequest& request) const;

    MutableDocument& _document;
    DocumentComposer& _composer;
    EditContext _context;
    std::vector<EditRequestHandler> _handlers;
    std::vector<std::shared_ptr<EditReaction>> _reactions;
    std::vector<std::pair<int, EditListener>> _listeners;
    int _nextListenerId = 1;
    int _depth = 0;
    bool _composerPaused = false;
    bool _reacting = false;
    std::vector<EditEvent> _events;
    quint64 _idSeq = 0;
};

} // namespace zn
