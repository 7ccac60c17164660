#include "widgets/rich_doc_editor/rich_editing_session.h"

#include "core/editor/snapshot_undo_history.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_doc_editor/editor_keyboard_chain.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

namespace zn {

namespace {

// Tab and Shift+Tab reach the keyboard chain (indent, spaces) before the widget's focus
// navigation takes them; keys the chain does not consume go on as usual.
class TabToChainFilter : public QObject {
public:
    explicit TabToChainFilter(DocumentView& view) : _view(view) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &_view || event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
            return false;
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        for (const auto& action : _view.keyboardActions()) {
            switch (action(_view.editor().context(), *key)) {
            case ExecutionInstruction::continueExecution:
                continue;
            case ExecutionInstruction::haltExecution:
                return true;
            case ExecutionInstruction::blocked:
                return false;
            }
        }
        return false;
    }

private:
    DocumentView& _view;
};

} // namespace

RichEditingSession::RichEditingSession(DocumentView& view, SnapshotUndoHistory* history, EditingHost host,
                                       KeyHandlerHost keys)
    : _view(view), _history(history)
{
    QPointer<DocumentView> v(&view);
    if (!host.pushSnapshot && history)
        host.pushSnapshot = [history](const QString& tag, bool force) { history->pushSnapshot(tag, force); };
    if (!host.isRestoring && history)
        host.isRestoring = [history] { return history->phase() == UndoPhase::restoring; };
    if (!host.rebuild)
        host.rebuild = [v] {
            if (v)
                v->viewport()->update();
        };
    if (!host.afterNextFrame)
        host.afterNextFrame = [v](std::function<void()> f) {
            if (v)
                QTimer::singleShot(0, v.data(), std::move(f));
        };
    if (!host.isMounted)
        host.isMounted = [v] { return !v.isNull(); };
    if (!host.requestFocus)
        host.requestFocus = [v] {
            if (v && !v->hasFocus())
                v->setFocus();
        };
    _ops = std::make_unique<EditingOps>(view.editor(), std::move(host));

    EditingOps* ops = _ops.get();
    if (!keys.undo && history)
        keys.undo = [history] { history->undo(); };
    if (!keys.redo && history)
        keys.redo = [history] { history->redo(); };
    if (!keys.pasteAsPlainText)
        keys.pasteAsPlainText = [ops] {
            const QString text = QGuiApplication::clipboard()->text();
            if (text.isEmpty())
                return;
            ops->pushSnapshot(QStringLiteral("paste-plain"), false);
            ops->suppressMdPrefixAutoConvertOnce = true;
            ops->suppressBlockAutoConvertOnce = true;
            ops->insertCharacter(text);
        };
    _keys = std::make_unique<EditorKeyHandler>(*_ops, view, std::move(keys));
    _ime = std::make_unique<ImeDeltaGuard>(*_ops, view);

    view.setTypingStylesFollowCaret(false);
    view.setKeyboardActions(editorKeyboardChain(*_ops, *_keys));
    view.setImeDeltaInterceptor(_ime->interceptor());
    _tabFilter = std::make_unique<TabToChainFilter>(view);
    view.installEventFilter(_tabFilter.get());
    _selectionListener = view.composer().addSelectionListener([ops] {
        ops->guardCursorAgainstHiddenZones();
        ops->syncComposerStylesAtCaret();
        ops->syncFormattingToController();
    });
    _documentListener = view.document().addListener([this](const DocumentChangeLog&) { onDocumentChanged(); });
}

RichEditingSession::~RichEditingSession()
{
    *_alive = false;
    _view.removeEventFilter(_tabFilter.get());
    _view.composer().removeSelectionListener(_selectionListener);
    _view.document().removeListener(_documentListener);
    _view.setKeyboardActions({});
    _view.setImeDeltaInterceptor({});
}

void RichEditingSession::onDocumentChanged()
{
    _ops->mdDirty = true;
    if (_stickyQueued)
        return;
    _stickyQueued = true;
    std::weak_ptr<bool> alive = _alive;
    QTimer::singleShot(0, &_view, [this, alive] {
        if (alive.expired())
            return;
        _stickyQueued = false;
        const auto& sel = _ops->composer().selection();
        if (!sel || !sel->isCollapsed() || !_ops->document().nodeAs<ParagraphNode>(sel->extent.nodeId))
            return;
        const QString id = sel->extent.nodeId;
        _ops->applyStickyWebLinkAtCaretIfNeeded(id);
        _ops->applyStickyInlineMathAtCaretIfNeeded(id);
        _ops->applyStickyHeadingBodyAtCaretIfNeeded(id);
    });
}

} // namespace zn
