#pragma once
// A main window on a real encrypted vault holding a few notes, opened through the vault
// dialog as a user would, for the tests of the tabs and the editor area.
#include "main/home_vault_flow.h"
#include "main/main_window.h"
#include "main/notes_app.h"
#include "main/support/main_window_fixture.h"
#include "services/library/note_list_model.h"
#include "services/session/vault_session.h"
#include "services/vault/encrypted_repo.h"
#include "services/vault/index_record.h"
#include "widgets/editor_pane/editor_pane.h"
#include "widgets/home/home_page.h"
#include "widgets/library/library_sidebar.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/rich_editor/wys_controller.h"
#include "widgets/chrome/menu/frosted_menu.h"
#include "widgets/chrome/menu/frosted_menu_row.h"
#include "widgets/tabs/editor_window.h"
#include "widgets/tabs/tab_bar.h"
#include "widgets/tabs/tab_strip.h"
#include "widgets/tabs/tab_workspace.h"
#include "widgets/vault/test_vault.h"
#include "widgets/vault/ui_events.h"
#include "widgets/vault/vault_unlock_core.h"

#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace zn::test::tabs {

constexpr int kSlowTabs = mainwin::kSlowWait;
inline const QString kPassword = QStringLiteral("Quiet-Fern-2048");

// A vault with notes titled as given; answers their ids in that order.
inline QStringList makeVaultWithNotes(const QString& root, const QStringList& titles)
{
    putCheapKeyFile(root);
    InMemoryCredentialStore store;
    VaultKeychain keychain(&store);
    FileService files;
    EncryptedRepo::Options options;
    options.keychain = &keychain;
    options.registerAsGlobalNow = false;
    EncryptedRepo repo([](const QString&) { return answerWith(kPassword); },
                       [&files](QString path, QString text) { return files.writeAtomic(path, text); }, options);
    runTask(repo.init(root));
    QStringList ids;
    for (const QString& title : titles)
        ids.append(runTask(repo.create(QStringLiteral("note"), {}, title))->id);
    return ids;
}

// A user of their own for one test: home, settings and data folders in a temporary folder,
// so no vault or setting of an earlier test carries over.
struct FreshUser : mainwin::UserRedirect {
    explicit FreshUser(const QString& root)
        : mainwin::UserRedirect(root, {"XDG_DATA_HOME", "XDG_CONFIG_HOME"})
    {
    }
};

using mainwin::startWindow;

// Answers the password dialog of an open-vault request.
inline bool unlockWithDialog(QWidget* window)
{
    Q_UNUSED(window);
    VaultUnlockCore* form = mainwin::waitForUnlockDialog(nullptr, kSlowTabs);
    if (!form)
        return false;
    mainwin::typePasswordAndEnter(form, kPassword);
    return true;
}

// Presses the button of a visible question box with this text, if one is shown.
inline bool answerQuestion(const QString& button)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible())
            for (QAbstractButton* b : box->buttons())
                if (b->text() == button) {
                    b->click();
                    return true;
                }
    return false;
}

inline bool paneReady(EditorPane* pane) { return pane && pane->editor() && !pane->editor()->isLoadingDocument(); }

inline void typeAtEnd(EditorPane* pane, const QString& text)
{
    pane->focusEditor();
    ui::settle();
    QWidget* typing = pane->editor()->view();
    ui::keyClick(typing, Qt::Key_End, {}, Qt::ControlModifier);
    ui::keyClick(typing, Qt::Key_Return, QStringLiteral("\r"));
    ui::keyClicks(typing, text);
}

inline void clickTab(TabWorkspace* tabs, int index, Qt::MouseButton button = Qt::LeftButton)
{
    TabStrip* strip = tabs->tabBar()->strip();
    const QPointF at = strip->tabRect(index).center() + QPoint(-10, 0);
    QMouseEvent press(QEvent::MouseButtonPress, at, strip->mapToGlobal(at), button, button, {});
    QApplication::sendEvent(strip, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, strip->mapToGlobal(at), button, {}, {});
    QApplication::sendEvent(strip, &release);
}

inline bool storedContains(EncryptedRepo* repo, const QString& id, const QString& text)
{
    const auto stored = runTask(repo->readPrimaryJson(id));
    return stored && stored->dump().find(text.toStdString()) != std::string::npos;
}

// Reads a note of a closed vault with a repository of its own.
inline bool storedInVault(const QString& root, const QString& id, const QString& text)
{
    InMemoryCredentialStore store;
    VaultKeychain keychain(&store);
    FileService files;
    EncryptedRepo::Options options;
    options.keychain = &keychain;
    options.registerAsGlobalNow = false;
    EncryptedRepo repo([](const QString&) { return answerWith(kPassword); },
                       [&files](QString path, QString text) { return files.writeAtomic(path, text); }, options);
    runTask(repo.init(root));
    return storedContains(&repo, id, text);
}

} // namespace zn::test::tabs
