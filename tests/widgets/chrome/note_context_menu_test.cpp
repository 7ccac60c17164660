#include "widgets/chrome/note_menu/note_context_menu.h"
#include "widgets/chrome/note_menu/note_multi_select.h"

#include "l10n/s.h"
#include "services/vault_fixture.h"
#include "theme/theme_config.h"
#include "widgets/chrome/chrome_test_util.h"
#include "widgets/chrome/menu/frosted_menu.h"
#include "widgets/chrome/menu/frosted_menu_row.h"


using namespace zn;
using namespace zn::test;

namespace {

QStringList ids(const QList<FrostedMenuEntry>& entries)
{
    QStringList out;
    for (const auto& e : entries)
        out << (e.isDivider ? QStringLiteral("-") : e.isHeader ? QStringLiteral("#") + e.label : e.value.toString());
    return out;
}

const FrostedMenuEntry* find(const QList<FrostedMenuEntry>& entries, const QString& id)
{
    for (const auto& e : entries)
        if (e.value.toString() == id)
            return &e;
    return nullptr;
}

NoteRef note(const QString& path, bool pinned = false, bool hidden = false)
{
    NoteMeta m(QStringLiteral("N"));
    m.pinned = pinned;
    m.hidden = hidden;
    return std::make_shared<NoteEntry>(path, m, QString());
}

// Persisting what the batch commands flipped, through the repository.
QCoro::Task<void> persistFlags(EncryptedRepo* repo, QList<NoteRef> notes)
{
    for (const auto& n : notes) {
        const bool pinned = n->meta.pinned;
        const bool hidden = n->meta.hidden;
        auto update = repo->updateIndexMeta(n->id(), [pinned, hidden](IndexRecord& r) {
            r.pinned = pinned;
            r.hidden = hidden;
        });
        co_await update;
    }
}

QCoro::Task<void> trashNote(EncryptedRepo* repo, NoteRef n) { co_await repo->moveToTrash(n->id()); }

QCoro::Task<void> togglePin(EncryptedRepo* repo, NoteRef n)
{
    n->meta.pinned = !n->meta.pinned;
    QList<NoteRef> one{n};
    co_await persistFlags(repo, one);
}

} // namespace

TEST(NoteMenuItems, SingleNoteEntriesFollowTheNote)
{
    const ColorScheme scheme = KXTheme::getLightTheme(0xFF4A7BD0).scheme;
    NoteEntry plain(QStringLiteral("/v/notes/a.md.enc"), NoteMeta(QStringLiteral("A")), {});
    EXPECT_EQ(ids(NoteMenuItems::buildSingleSelect(plain, scheme, {})),
              (QStringList{"select", "-", "pin", "toggle_hidden", "-", "rename", "edit_tags", "-", "set_reminder", "-",
                           "copy_link", "-", "send_to_device", "-", "delete", "-", "more"}));

    NoteEntry locked = plain;
    locked.meta.enc = true;
    locked.meta.pinned = true;
    locked.meta.hidden = true;
    SingleSelectFlags flags;
    flags.showOpenInNewWindow = true;
    flags.showStatusBarPin = true;
    flags.hasReminder = true; // a linked reminder counts even without the note's own time
    const auto entries = NoteMenuItems::buildSingleSelect(locked, scheme, flags);
    EXPECT_EQ(ids(entries).mid(0, 13),
              (QStringList{"open_in_new_window", "-", "select", "-", "pin", "pin_status_bar", "toggle_hidden", "-",
                           "rename", "edit_tags", "-", "set_np", "-"}));
    EXPECT_EQ(find(entries, "pin")->label, QStringLiteral("Unpin"));
    EXPECT_EQ(find(entries, "toggle_hidden")->label, QStringLiteral("Unhide"));
    EXPECT_EQ(find(entries, "set_reminder")->label, QStringLiteral("Edit reminder"));
    EXPECT_EQ(find(entries, "set_reminder")->color, 0xFFFF9800u);
    EXPECT_EQ(find(entries, "rename")->shortcut, QStringLiteral("F2"));
    EXPECT_TRUE(find(entries, "delete")->color.has_value());
    locked.meta.hasNp = true;
    EXPECT_TRUE(find(NoteMenuItems::buildSingleSelect(locked, scheme, {}), "clear_np"));
    EXPECT_FALSE(find(NoteMenuItems::buildSingleSelect(locked, scheme, {}), "set_np"));

    EXPECT_EQ(ids(NoteMenuItems::moreEntries(NoteMenuItems::buildSingleSelectMore())),
              (QStringList{"#Export", "export", "import_documents", "import_chat_export", "-", "#Organize",
                           "move_to_vault", "copy_to_vault", "duplicate", "set_created_at", "-", "#System", "reveal",
                           "history", "properties"}));
}

TEST(NoteMenuItems, MultiSelectionEntriesFollowTheMixAndCount)
{
    const ColorScheme scheme = KXTheme::getLightTheme(0xFF4A7BD0).scheme;
    const QList<NoteRef> mixed = {note("/a", true), note("/b"), note("/c")};
    const auto entries = NoteMenuItems::buildMultiSelect(mixed, 3, scheme);
    EXPECT_EQ(ids(entries), (QStringList{"batch_pin_all", "batch_unpin_all", "batch_hide_all", "-", "batch_tags",
                                         "batch_export", "batch_send_to_device", "-", "batch_delete", "-", "more",
                                         "cancel_selection"}));
    EXPECT_EQ(find(entries, "batch_export")->label, QStringLiteral("Export... (3)"));
    EXPECT_EQ(find(entries, "batch_send_to_device")->label, QStringLiteral("Send to Device (3)"));
    EXPECT_EQ(find(entries, "batch_delete")->label, QStringLiteral("Move to Trash (3)"));
    const QList<NoteRef> allPinnedHidden = {note("/a", true, true), note("/b", true, true)};
    EXPECT_EQ(ids(NoteMenuItems::buildMultiSelect(allPinnedHidden, 2, scheme)).mid(0, 3),
              (QStringList{"batch_unpin_all", "batch_unhide_all", "-"}));

    S::setLanguage(QStringLiteral("zh_CN"));
    const auto zh = NoteMenuItems::buildMultiSelect(mixed, 3, scheme);
    EXPECT_EQ(find(zh, "batch_send_to_device")->label, QStringLiteral("发送到设备（3）"));
    EXPECT_EQ(find(zh, "batch_export")->label, QStringLiteral("导出... (3)"));
    S::setLanguage(QStringLiteral("en"));
}

TEST(NoteMultiSelect, ModeAndSetRules)
{
    int changes = 0;
    NoteMultiSelectMixin sel([&] { ++changes; });
    const auto a = note("/a"), b = note("/b"), c = note("/c"), aAgain = note("/a");
    a->meta.setTags({QStringLiteral("work")}, 0);

    sel.enterMultiSelectMode(*b);
    sel.enterMultiSelectMode(*a); // keeps b
    EXPECT_EQ(sel.selectedNotePaths(), (QStringList{"/b", "/a"}));
    // Answers follow the list's order and skip what is not listed.
    EXPECT_EQ(sel.getSelectedNotes({c, a}), (QList<NoteRef>{a}));
    EXPECT_TRUE(sel.isNoteSelected(*aAgain)); // same file, same note

    sel.toggleNoteSelection(*a);
    sel.removeNoteFromSelection(*b); // the last one: the mode ends
    EXPECT_FALSE(sel.isMultiSelectMode());
    sel.toggleNoteSelection(*c); // outside the mode it adds without turning it on
    EXPECT_FALSE(sel.isMultiSelectMode());
    EXPECT_TRUE(sel.isNoteSelected(*c));

    // Invert over the displayed list keeps selected notes that are not displayed.
    sel.addNoteToSelection(*b);
    sel.invertSelection({a, b, aAgain});
    EXPECT_EQ(sel.selectedNotePaths(), (QStringList{"/c", "/a"}));
    sel.invertSelection({c, a});
    EXPECT_FALSE(sel.isMultiSelectMode());
    EXPECT_TRUE(sel.selectedNotePaths().isEmpty());

    sel.selectNotesByTag(QStringLiteral("none"), {a, b, c});
    EXPECT_TRUE(sel.isMultiSelectMode());
    EXPECT_TRUE(sel.selectedNotePaths().isEmpty());
    sel.selectNotesByTag(QStringLiteral("work"), {a, b, c});
    EXPECT_EQ(sel.selectedNotePaths(), (QStringList{"/a"}));
    sel.selectAllNotes({a, b, c});
    EXPECT_EQ(sel.selectedNotePaths().size(), 3);
    sel.exitMultiSelectMode();
    EXPECT_FALSE(sel.isMultiSelectMode());
    EXPECT_TRUE(sel.selectedNotePaths().isEmpty());
    EXPECT_EQ(changes, 12); // once per operation
}

class NoteContextMenuVault : public VaultFixture {
protected:
    QWidget window;
    ColorScheme scheme = KXTheme::getLightTheme(0xFF4A7BD0).scheme;
    QList<NoteRef> notes;

    void SetUp() override
    {
        VaultFixture::SetUp();
        for (const QString& title : {QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")}) {
            auto record = must(repo->create(QStringLiteral("note"), {}, title));
            NoteMeta meta(title);
            notes << std::make_shared<NoteEntry>(at(QStringLiteral("notes/") + record->id + QStringLiteral(".md.enc")),
                                                 meta, QString(), std::nullopt, true);
        }
        window.resize(700, 700);
        window.show();
    }

    // In the trash: out of the note list, or marked trashed.
    bool inTrash(const NoteRef& n)
    {
        for (const auto& r : must(repo->list()))
            if (r->id == n->id())
                return r->trashed;
        return true;
    }

    IndexRecord recordOf(const NoteRef& n)
    {
        for (const auto& r : must(repo->list()))
            if (r->id == n->id())
                return *r;
        return {};
    }

    // Clicks the entry with this command id in the open menu.
    void choose(const QString& id)
    {
        settle();
        FrostedMenu* menu = FrostedMenu::openIn(&window);
        ASSERT_TRUE(menu) << "no menu open for " << id.toStdString();
        for (int i = 0; i < menu->rowCount(); ++i) {
            auto* row = qobject_cast<FrostedMenuRow*>(menu->row(i));
            if (row && row->entry().value.toString() == id) {
                test::click(row);
                return;
            }
        }
        ADD_FAILURE() << "no entry " << id.toStdString();
    }
};

TEST_F(NoteContextMenuVault, BatchCommandsFlipFlagsAndPersistThem)
{
    NoteMenuCallbacks callbacks;
    EncryptedRepo* r = repo.get();
    callbacks.onBatchPin = [r](QList<NoteRef> list) { return persistFlags(r, list); };
    callbacks.onBatchHide = [r](QList<NoteRef> list) { return persistFlags(r, list); };
    notes[0]->meta.pinned = true;
    must(persistFlags(r, {notes[0]}));

    NoteMultiSelectMixin selection;
    selection.selectAllNotes(notes);
    const QList<NoteRef> chosen = selection.getSelectedNotes(notes);

    // Mixed pins: "Unpin All" clears every flag, also on notes that were already unpinned.
    auto flow = NoteContextMenu::showMultiSelect(&window, callbacks, window.mapToGlobal(QPoint(50, 50)), chosen, scheme);
    choose(QStringLiteral("batch_unpin_all"));
    must(std::move(flow));
    for (const auto& n : notes) {
        EXPECT_FALSE(n->meta.pinned);
        EXPECT_FALSE(recordOf(n).pinned);
    }

    auto hide = NoteContextMenu::showMultiSelect(&window, callbacks, window.mapToGlobal(QPoint(50, 50)),
                                                 {notes[1], notes[2]}, scheme);
    choose(QStringLiteral("batch_hide_all"));
    must(std::move(hide));
    EXPECT_FALSE(recordOf(notes[0]).hidden);
    EXPECT_TRUE(recordOf(notes[1]).hidden);
    EXPECT_TRUE(recordOf(notes[2]).hidden);

    // Cancel Selection runs no handler; the host's own hook ends the selection.
    auto cancel = NoteContextMenu::showMultiSelect(&window, callbacks, window.mapToGlobal(QPoint(50, 50)), chosen,
                                                   scheme, [&] { selection.exitMultiSelectMode(); });
    choose(QStringLiteral("cancel_selection"));
    must(std::move(cancel));
    EXPECT_FALSE(selection.isMultiSelectMode());
    EXPECT_TRUE(recordOf(notes[1]).hidden);
}

TEST_F(NoteContextMenuVault, SingleNoteCommandsReachTheVault)
{
    NoteMenuCallbacks callbacks;
    EncryptedRepo* r = repo.get();
    callbacks.onTogglePin = [r](NoteRef n) { return togglePin(r, n); };
    callbacks.onDelete = [r](NoteRef n) { return trashNote(r, n); };
    callbacks.onSelect = [](NoteRef) {};
    const QPoint at = window.mapToGlobal(QPoint(40, 40));

    auto pin = NoteContextMenu::showSingleSelect(&window, callbacks, notes[1], at, scheme, {});
    choose(QStringLiteral("pin"));
    must(std::move(pin));
    EXPECT_TRUE(recordOf(notes[1]).pinned);

    // Entries without a handler are shown but cannot be chosen, and say why.
    auto rename = NoteContextMenu::showSingleSelect(&window, callbacks, notes[1], at, scheme, {});
    settle();
    FrostedMenu* menu = FrostedMenu::openIn(&window);
    ASSERT_TRUE(menu);
    bool sawDisabledRename = false;
    for (int i = 0; i < menu->rowCount(); ++i)
        if (auto* row = qobject_cast<FrostedMenuRow*>(menu->row(i)); row && row->entry().value == QStringLiteral("rename")) {
            sawDisabledRename = !row->entry().enabled && !row->toolTip().isEmpty();
            test::click(row);
        }
    EXPECT_TRUE(sawDisabledRename);
    EXPECT_EQ(FrostedMenu::openIn(&window), menu); // still open
    test::keyClick(menu, Qt::Key_Escape);
    must(std::move(rename)); // a dismissed menu ends the flow

    auto del = NoteContextMenu::showSingleSelect(&window, callbacks, notes[2], at, scheme, {});
    choose(QStringLiteral("delete"));
    must(std::move(del));
    EXPECT_TRUE(inTrash(notes[2]));
    EXPECT_FALSE(inTrash(notes[0]));
}

TEST_F(NoteContextMenuVault, MoreSubMenuAndDispatchEdges)
{
    NoteMenuCallbacks callbacks;
    QStringList calls;
    callbacks.onHistory = [&calls](NoteRef n) -> QCoro::Task<void> {
        calls << QStringLiteral("history:") + n->title();
        return []() -> QCoro::Task<void> { co_return; }();
    };
    callbacks.onRefresh = [&calls] { calls << QStringLiteral("refresh"); };
    const QPoint at = window.mapToGlobal(QPoint(40, 40));

    auto flow = NoteContextMenu::showSingleSelect(&window, callbacks, notes[0], at, scheme, {});
    choose(QStringLiteral("more"));
    choose(QStringLiteral("history"));
    must(std::move(flow));
    EXPECT_EQ(calls, QStringList{QStringLiteral("history:Alpha")});

    // Ids no menu offers still dispatch; unknown ids and missing notes do nothing.
    must(NoteContextMenu::handleAction(QStringLiteral("refresh"), nullptr, std::nullopt, callbacks));
    must(NoteContextMenu::handleAction(QStringLiteral("history"), nullptr, std::nullopt, callbacks));
    must(NoteContextMenu::handleAction(QStringLiteral("no_such"), notes[0], std::nullopt, callbacks));
    must(NoteContextMenu::handleAction(QStringLiteral("batch_pin_all"), nullptr, std::nullopt, callbacks));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("history:Alpha"), QStringLiteral("refresh")}));
}
