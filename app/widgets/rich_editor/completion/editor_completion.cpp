#include "widgets/rich_editor/completion/editor_completion.h"

#include "core/editor/ops/editing_ops.h"
#include "core/editor/ops/raw_link_keys.h"
#include "core/editor/text_style_attributions.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_editor/completion/slash_insert_actions.h"
#include "widgets/rich_editor/completion/slash_menu_controller.h"
#include "widgets/rich_editor/completion/wiki_candidates_holder.h"
#include "widgets/rich_editor/completion/wiki_completion_controller.h"
#include "widgets/rich_editor/math/inline_math_view.h"
#include "widgets/rich_editor/math/math_entry_points.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/rich_editor/rich_doc_stylesheet.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace zn {

namespace {

using I = ExecutionInstruction;

// Raw link deletion and moves, the wiki list and the slash menu.
constexpr std::ptrdiff_t kCompletionActions = 4;

bool completionKeyDown(const QKeyEvent& e) { return e.type() == QEvent::KeyPress; }

bool isPopupKey(int key)
{
    return key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Up
           || key == Qt::Key_Down || key == Qt::Key_Tab;
}

} // namespace

EditorCompletion::EditorCompletion(RichDocEditor& editor, DocumentView& view, EditingOps& ops)
    : _editor(editor), _view(view), _ops(ops)
{
    RichDocEditor* e = &editor;
    auto paper = [e] { return richDocPaperColor(e->config().settings.paperColorHex, e->palette().color(QPalette::Base)); };
    auto ink = [paper] { return richDocInkForPaper(paper().name(QColor::HexRgb)); };

    WikiCompletionHost wiki;
    wiki.candidates = [e] { return WikiCandidatesHolder::find(e); };
    wiki.currentNoteTitle = [e] { return e->config().settings.noteTitle; };
    wiki.paperColor = paper;
    wiki.inkColor = ink;
    _wiki = std::make_unique<WikiCompletionController>(view, std::move(wiki));

    _math = std::make_unique<MathEntryPoints>(view, ops, MathEntryPoints::Colors{paper, ink});
    _math->lastKeyAtMs = [e]() -> qint64 { return e->lastKeyEventMs().value_or(0); };

    SlashMenuHost slash;
    MathEntryPoints* math = _math.get();
    EditingOps* o = &ops;
    slash.actions = [e, o, math] { return slashInsertActions(*e, *o, *math); };
    slash.disabledReason = [e](const QString& id) { return slashItemUnavailableReason(*e, id); };
    slash.paperColor = paper;
    slash.inkColor = ink;
    slash.toast = [e](const QString& message) { e->showEditorToast(message); };
    _slash = std::make_unique<SlashMenuController>(view, std::move(slash));

    // Wiki links first, then the slash menu, then the formula double click.
    WikiCompletionController* w = _wiki.get();
    SlashMenuController* s = _slash.get();
    _selectionListener = view.composer().addSelectionListener([w, s, math] {
        w->onSelectionChanged();
        s->onSelectionChanged();
        math->checkInlineMathPlaceholderClick();
    });

    // Raw link keys at the head of the chain, then the two lists while they are open.
    std::vector<KeyboardAction> chain;
    Editor* ed = &view.editor();
    chain.push_back([ed](EditContext&, const QKeyEvent& ev) {
        if (!completionKeyDown(ev) || (ev.key() != Qt::Key_Backspace && ev.key() != Qt::Key_Delete))
            return I::continueExecution;
        return rawLinkDeletionProtection(*ed, ev.key() == Qt::Key_Backspace) ? I::haltExecution : I::continueExecution;
    });
    chain.push_back([ed](EditContext&, const QKeyEvent& ev) {
        if (!completionKeyDown(ev) || (ev.key() != Qt::Key_Left && ev.key() != Qt::Key_Right))
            return I::continueExecution;
        return rawLinkNavigation(*ed, ev.key() == Qt::Key_Right) ? I::haltExecution : I::continueExecution;
    });
    chain.push_back([w](EditContext&, const QKeyEvent& ev) { return w->onKey(ev); });
    chain.push_back([s](EditContext&, const QKeyEvent& ev) { return s->onKey(ev); });
    for (const auto& action : view.keyboardActions())
        chain.push_back(action);
    view.setKeyboardActions(std::move(chain));

    // Inline formulas show typeset in the text.
    view.setInlinePlaceholderBuilder([ink](const PlaceholderPtr& placeholder, const QFont& font) {
        return inlineMathPlaceholderView(placeholder, font, ink());
    });

    view.installEventFilter(this);
    view.viewport()->installEventFilter(this);
}

EditorCompletion::~EditorCompletion()
{
    // The chain goes on without the actions that point into this object.
    std::vector<KeyboardAction> chain = _view.keyboardActions();
    chain.erase(chain.begin(), chain.begin() + std::min<std::ptrdiff_t>(kCompletionActions, std::ssize(chain)));
    _view.setKeyboardActions(std::move(chain));
    _view.removeEventFilter(this);
    _view.viewport()->removeEventFilter(this);
    _view.composer().removeSelectionListener(_selectionListener);
    _slash.reset();
    _wiki.reset();
    _math.reset();
}

void EditorCompletion::dismissAll()
{
    _slash->close();
    _wiki->dismiss();
}

bool EditorCompletion::popupOpen() const { return _slash->isOpen() || _wiki->isOpen(); }

bool EditorCompletion::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &_view && event->type() == QEvent::ShortcutOverride) {
        // While a list is open its keys belong to it, not to window shortcuts.
        auto* key = static_cast<QKeyEvent*>(event);
        if (popupOpen() && isPopupKey(key->key())) {
            key->accept();
            return true;
        }
    }
    if (watched == &_view && event->type() == QEvent::FocusOut)
        dismissAll();
    if (watched == _view.viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && (mouse->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
            && activateLinkAt(mouse->position()))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

bool EditorCompletion::activateLinkAt(QPointF viewportPoint)
{
    const auto pos = _view.positionAt(_view.viewportToDocument(viewportPoint));
    if (!pos)
        return false;
    const auto* t = asTextPosition(pos->nodePosition);
    const auto node = _view.document().nodeAs<TextNode>(pos->nodeId);
    if (!t || !node || node->text().isEmpty())
        return false;
    const auto& handler = _editor.linkActivationHandler();
    // Without a handler of its own the editor's floating tools open the link on release.
    if (!handler)
        return false;
    for (int offset : {t->offset, t->offset - 1}) {
        if (offset < 0 || offset >= node->text().length())
            continue;
        for (const auto& a : node->text().getAllAttributionsAt(offset)) {
            QString target;
            if (const auto* web = dynamic_cast<const LinkAttribution*>(a.get()))
                target = web->url();
            else if (const auto* wiki = dynamic_cast<const WikiLinkAttribution*>(a.get()))
                target = QStringLiteral("[[") + wiki->target() + QStringLiteral("]]");
            if (target.isEmpty())
                continue;
            handler(target);
            return true;
        }
    }
    return false;
}

} // namespace zn
