// The note list's menu in the main window over a real vault: single-note commands, the
// list's Ctrl/Shift multi-selection and the batch commands over it.
#include "main/home_chrome/chrome_flow_fixture.h"

#include "main/home_note_actions.h"
#include "main/home_side_panels.h"
#include "services/library/library_filters.h"
#include "services/vault/index_record.h"
#include "widgets/chrome/menu/frosted_menu.h"
#include "widgets/chrome/menu/frosted_menu_row.h"
#include "widgets/chrome/outline/outline_panel.h"
#include "widgets/editor_pane/history_viewer_dialog.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QPushButton>

using namespace zn;
using namespace zn::test;

namespace {

struct NoteMenuFlowTest : ChromeFlowTest {
    QStringList notices;

    void open()
    {
        makeGardenVault();
        openWindowOnVault();
        if (flow)
            QObject::connect(flow, &HomeVaultFlow::notice, flow, [this](const QString& t) { notices << t; });
    }

    QListView* list() const { return flow->library()->listView(); }
    QRect rowRect(const QString& id) const
    {
        return list()->visualRect(list()->model()->index(flow->noteList()->rowOfId(id), 0));
    }

    FrostedMenu* openMenuOn(const QString& id)
    {
        const QPoint at = rowRect(id).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list()->viewport(), &event);
        FrostedMenu* menu = nullptr;
        EXPECT_TRUE(cui::waitUntil([&] { return (menu = FrostedMenu::openIn(window.get())) != nullptr; }));
        return menu;
    }

    static FrostedMenuRow* entry(FrostedMenu* menu, const QString& value)
    {
        for (int i = 0; menu && i < menu->rowCount(); ++i)
            if (auto* item = qobject_cast<FrostedMenuRow*>(menu->row(i)); item && item->entry().value.toString() == value)
                return item;
        return nullptr;
    }

    void choose(const QString& id, const QString& value)
    {
        FrostedMenu* menu = openMenuOn(id);
        FrostedMenuRow* row = entry(menu, value);
        ASSERT_NE(row, nullptr) << value.toStdString();
        cui::click(row);
    }

    // An entry of the menu's second level ("More...").
    void chooseMore(const QString& id, const QString& value)
    {
        choose(id, QStringLiteral("more"));
        FrostedMenu* more = nullptr;
        ASSERT_TRUE(cui::waitUntil([&] {
            more = FrostedMenu::openIn(window.get());
            return more && entry(more, value);
        }));
        cui::click(entry(more, value));
    }

    // Answers the open confirmation dialog with its button `label`.
    static void answerConfirm(const QString& label)
    {
        QMessageBox* box = nullptr;
        ASSERT_TRUE(cui::waitUntil([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* b = qobject_cast<QMessageBox*>(top); b && b->isVisible())
                    box = b;
            return box != nullptr;
        }));
        for (QAbstractButton* b : box->buttons())
            if (b->text() == label) {
                cui::click(b);
                return;
            }
        ADD_FAILURE() << "no button " << label.toStdString();
    }

    bool listed(const QString& id) const { return flow->noteList()->noteById(id) != nullptr; }
    const NoteEntry& note(const QString& id) const { return *flow->noteList()->noteById(id); }

    IndexRecord storedRecord(const QString& id) const
    {
        const auto records = runTask(flow->session()->repo()->list());
        for (const auto& r : records)
            if (r->id == id)
                return *r;
        return {};
    }
};

TEST_F(NoteMenuFlowTest, SingleNoteCommandsActOnTheVault)
{
    open();
    if (HasFatalFailure())
        return;

    // Hide: stored in the vault's index, told in a toast, gone from the list.
    choose(plainId, QStringLiteral("toggle_hidden"));
    ASSERT_TRUE(cui::waitUntil([&] { return note(plainId).meta.hidden; }, kSlowChrome));
    EXPECT_TRUE(storedRecord(plainId).hidden);
    EXPECT_EQ(notices.last(), QStringLiteral("Note hidden"));
    EXPECT_EQ(flow->noteList()->rowOfId(plainId), -1);
    // Shown with the hidden ones, it can be made visible again.
    LibraryFilters withHidden = flow->noteList()->filters();
    withHidden.showHidden = true;
    flow->noteList()->setFilters(withHidden);
    choose(plainId, QStringLiteral("toggle_hidden"));
    ASSERT_TRUE(cui::waitUntil([&] { return !note(plainId).meta.hidden; }, kSlowChrome));
    EXPECT_FALSE(storedRecord(plainId).hidden);
    EXPECT_EQ(notices.last(), QStringLiteral("Note unhidden"));

    // The internal link goes to the clipboard.
    choose(targetId, QStringLiteral("copy_link"));
    ASSERT_TRUE(cui::waitUntil([&] { return QApplication::clipboard()->text() == QStringLiteral("[[Harvest plan]]"); }));
    EXPECT_EQ(notices.last(), QStringLiteral("Copied to clipboard"));

    // Rename puts the title field of the now open note under the keyboard.
    choose(sourceId, QStringLiteral("rename"));
    ASSERT_TRUE(cui::waitUntil([&] { return flow->openNoteId() == sourceId && flow->editorPane()->titleField()->hasFocus(); },
                               kSlowChrome));
    EXPECT_EQ(flow->editorPane()->titleField()->selectedText(), QStringLiteral("Orchard log"));

    // Reveal shows the note's stored file selected in the file manager.
    QString shown;
    flow->noteActions()->hooks().reveal.showItems = [&shown](const QString& uri, std::function<void(bool)> done) {
        shown = uri;
        done(true);
    };
    chooseMore(targetId, QStringLiteral("reveal"));
    ASSERT_TRUE(cui::waitUntil([&] { return !shown.isEmpty(); }));
    EXPECT_TRUE(shown.startsWith(QStringLiteral("file://"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(targetId + QStringLiteral(".json.enc"))) << shown.toStdString();

    // Commands the program cannot do yet stay visible but disabled, with the reason.
    FrostedMenu* menu = openMenuOn(targetId);
    FrostedMenuRow* remind = entry(menu, QStringLiteral("set_reminder"));
    ASSERT_NE(remind, nullptr);
    EXPECT_FALSE(remind->entry().enabled);
    EXPECT_FALSE(remind->entry().tooltip.value_or(QString()).isEmpty());
    EXPECT_TRUE(entry(menu, QStringLiteral("toggle_hidden"))->entry().enabled);
    shot(QStringLiteral("chrome_note_menu.png"));
    cui::keyClick(menu, Qt::Key_Escape);
    ASSERT_TRUE(cui::waitUntil([&] { return FrostedMenu::openIn(window.get()) == nullptr; }));

    // Moving to the trash asks first; Cancel keeps the note, OK moves it.
    choose(plainId, QStringLiteral("delete"));
    answerConfirm(QStringLiteral("Cancel"));
    cui::settle(200);
    EXPECT_TRUE(listed(plainId));
    choose(plainId, QStringLiteral("delete"));
    answerConfirm(QStringLiteral("OK"));
    ASSERT_TRUE(cui::waitUntil([&] { return !listed(plainId); }, kSlowChrome));
    EXPECT_TRUE(storedRecord(plainId).id.isEmpty() || storedRecord(plainId).trashed);
}

TEST_F(NoteMenuFlowTest, BatchCommandsActOnTheListsMultiSelection)
{
    open();
    if (HasFatalFailure())
        return;
    openByClick(targetId);

    // Ctrl+A in the list selects every note.
    list()->setFocus();
    cui::keyClick(list(), Qt::Key_A, QStringLiteral("a"), Qt::ControlModifier);
    EXPECT_EQ(flow->library()->selectedIds().size(), 4);

    // Ctrl+click makes a selection of two; the menu over it is the batch menu.
    cui::click(list()->viewport(), rowRect(plainId).center());
    clickWith(list()->viewport(), rowRect(sourceId).center(), Qt::ControlModifier);
    ASSERT_EQ(flow->library()->selectedIds().size(), 2);
    FrostedMenu* menu = openMenuOn(sourceId);
    ASSERT_NE(entry(menu, QStringLiteral("batch_pin_all")), nullptr);
    EXPECT_FALSE(entry(menu, QStringLiteral("batch_tags"))->entry().enabled);
    shot(QStringLiteral("chrome_batch_menu.png"));
    cui::click(entry(menu, QStringLiteral("batch_pin_all")));
    ASSERT_TRUE(cui::waitUntil([&] { return note(plainId).meta.pinned && note(sourceId).meta.pinned; }, kSlowChrome));
    EXPECT_FALSE(note(targetId).meta.pinned);
    EXPECT_TRUE(storedRecord(plainId).pinned);
    EXPECT_TRUE(storedRecord(sourceId).pinned);
    EXPECT_EQ(notices.last(), QStringLiteral("Updated pinned status for 2 notes"));
    EXPECT_TRUE(flow->library()->selectedIds().isEmpty()); // the selection ends

    // Two notes to the trash, the open one among them: it leaves the editor.
    openByClick(targetId);
    clickWith(list()->viewport(), rowRect(plainId).center(), Qt::ControlModifier);
    ASSERT_EQ(flow->library()->selectedIds().size(), 2);
    choose(plainId, QStringLiteral("batch_delete"));
    answerConfirm(QStringLiteral("OK"));
    ASSERT_TRUE(cui::waitUntil([&] { return !listed(targetId) && !listed(plainId); }, kSlowChrome));
    EXPECT_TRUE(listed(sourceId));
    EXPECT_FALSE(flow->openNoteId().has_value());
    EXPECT_EQ(notices.last(), QStringLiteral("Moved to trash"));
    const auto records = runTask(flow->session()->repo()->list());
    for (const auto& r : records) {
        if (r->id == targetId || r->id == plainId) {
            EXPECT_TRUE(r->trashed) << r->id.toStdString();
        }
    }

    // The menu's Properties opens the note on the side panel's info view.
    chooseMore(sourceId, QStringLiteral("properties"));
    ASSERT_TRUE(cui::waitUntil([&] {
        return flow->sidePanels()->outlinePanel() && flow->sidePanels()->outlinePanel()->currentTab() == SideBarTab::info;
    }, kSlowChrome));
    EXPECT_EQ(flow->openNoteId(), sourceId);

    // Shift+click selects the range of the two left; hiding them is one command.
    cui::click(list()->viewport(), list()->visualRect(list()->model()->index(0, 0)).center());
    clickWith(list()->viewport(), list()->visualRect(list()->model()->index(1, 0)).center(), Qt::ShiftModifier);
    ASSERT_EQ(flow->library()->selectedIds().size(), 2);
    choose(recipesId, QStringLiteral("batch_hide_all"));
    ASSERT_TRUE(cui::waitUntil([&] { return note(sourceId).meta.hidden && note(recipesId).meta.hidden; }, kSlowChrome));
    EXPECT_TRUE(storedRecord(recipesId).hidden);
    EXPECT_EQ(notices.last(), QStringLiteral("Updated hidden status for 2 notes"));
    EXPECT_EQ(flow->noteList()->rowCount(), 0);
}

TEST_F(NoteMenuFlowTest, TheHistoryEntryOpensTheNoteAndItsVersionHistory)
{
    open();
    if (HasFatalFailure())
        return;
    openByClick(plainId);
    // A note that is not open is opened first; the viewer then belongs to its pane.
    chooseMore(targetId, QStringLiteral("history"));
    auto* dialog = mainwin::waitForWidget<HistoryViewerDialog>(window.get(), kSlowChrome);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(flow->openNoteId(), targetId);
    EXPECT_EQ(dialog->parentWidget(), flow->editorPane());
    dialog->close();
}

TEST(NoteNameList, ListsThreeNamesThenAnEllipsis)
{
    EXPECT_EQ(HomeNoteActions::formatNameList({}), QString());
    EXPECT_EQ(HomeNoteActions::formatNameList({"a", "b", "c"}), QStringLiteral("a, b, c"));
    EXPECT_EQ(HomeNoteActions::formatNameList({"a", "b", "c", "d"}), QStringLiteral("a, b, c…"));
}

} // namespace
