#pragma once
#include "core/home/reveal_in_file_manager.h"
#include "core/outline/note_ref.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPoint>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace zn {

class HomeVaultFlow;
struct NoteMenuCallbacks;

// What the note list's context menu does in the main window, for one note or for the notes
// of a multi-selection (the list's own Ctrl/Shift selection): the handlers the menu calls,
// built over the vault flow's open vault and note list. Commands whose operation the
// program does not have yet keep no handler, so the menu shows them disabled.
class HomeNoteActions : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // Opens a note in an editor window of its own (the window host fills it).
        std::function<void(const QString& id)> openInNewWindow;
        // The side panel's info view on the open note, for "Properties".
        std::function<void()> showProperties;
        // Arms the clipboard's clearing timer after a copied link.
        std::function<void()> armClipboardClear;
        // Fills further handlers (move or copy to another vault, export, tags, ...).
        std::function<void(NoteMenuCallbacks&)> extend;
        // How a file is shown in the file manager (default: the desktop's file manager).
        RevealOps reveal;
        // Asks to move notes to the trash; default: a dialog. Tests answer directly.
        std::function<QCoro::Task<bool>(QString title, QString text)> confirm;
    };

    HomeNoteActions(HomeVaultFlow* flow, QObject* parent = nullptr);
    ~HomeNoteActions() override;

    void setHooks(Hooks hooks) { _hooks = std::move(hooks); }
    Hooks& hooks() { return _hooks; }

    NoteMenuCallbacks callbacks();

    // The menu for the listed notes `ids` (one: the note's menu; more: the batch menu).
    QCoro::Task<void> showMenu(QPoint globalPos, QStringList ids);

    QCoro::Task<void> toggleHidden(QString id);
    QCoro::Task<void> confirmAndTrash(QString id);
    QCoro::Task<void> copyLink(QString id);
    void reveal(const QString& id);
    void rename(const QString& id);
    QCoro::Task<void> properties(QString id);
    // The version history of the note, opened in the editor first when it is not shown.
    QCoro::Task<void> history(QString id);
    // Flags of several notes in one index update; the list follows in memory.
    QCoro::Task<bool> setFlags(QStringList ids, std::optional<bool> pinned, std::optional<bool> hidden);
    QCoro::Task<void> batchFlags(QList<NoteRef> notes, bool pinFlag);
    QCoro::Task<void> batchTrash(QList<NoteRef> notes);

    // The list's selection (the note list view's own).
    void selectAll();
    void clearSelection();
    void toggleSelected(const QString& id);

    // The names of a transfer message: the first three and "…" when there are more.
    static QString formatNameList(const QStringList& names);

private:
    QCoro::Task<bool> askConfirm(QString title, QString text);
    // Opens the note unless it is the open one; false when it did not end up open.
    QCoro::Task<bool> openFirst(QString id);
    QWidget* dialogParent() const;

    HomeVaultFlow* _flow;
    Hooks _hooks;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace zn
