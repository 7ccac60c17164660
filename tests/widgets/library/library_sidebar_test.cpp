#include "services/derived/derived_service.h"
#include "services/derived/derived_vault_ops.h"
#include "services/library/note_list_model.h"
#include "widgets/library/library_sidebar.h"

#include "services/vault_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QTest>

namespace zn {
namespace {

using namespace zn::test;
using ojson = nlohmann::ordered_json;

class LibrarySidebarTest : public VaultFixture {
protected:
    QString addNote(const QString& title, const QString& body)
    {
        auto record = must(repo->create(QStringLiteral("note"), {}, title));
        ojson j = primaryWithText(record->id, body);
        j["meta"] = {{"title", title.toStdString()}, {"updated_at", 1}};
        must(repo->writePrimaryJson(record->id, j));
        return record->id;
    }
};

TEST_F(LibrarySidebarTest, TypingNarrowsTheListAndActivatingEmitsTheId)
{
    addNote("Alpha", "first words");
    const QString zebra = addNote("Beta", "a zebra in the body");
    addNote("Gamma", "more words");
    DerivedService derived;
    const DerivedVaultOps ops = DerivedVaultOps::forRepo(repo.get());
    must(derived.init(ops.loadBlob, ops.listNoteIds, ops.noteLoader, ops.persistBlob));
    must(derived.rebuildAll());
    NoteListModel model;
    model.setDerivedService(&derived);
    model.setNotes(must(scanVault(repo.get(), {})));

    LibrarySidebar sidebar(&model);
    sidebar.setChinese(false);
    sidebar.resize(360, 600);
    sidebar.show();
    ASSERT_EQ(model.rowCount(), 3);

    QTest::keyClicks(sidebar.searchField(), "zeb");
    EXPECT_EQ(model.rowCount(), 3); // not yet: the text has not been still long enough
    QTest::keyClicks(sidebar.searchField(), "ra");
    QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), 1, 2000);
    EXPECT_EQ(sidebar.resultChipText(), "1 ✕");

    QStringList activated;
    QObject::connect(&sidebar, &LibrarySidebar::noteActivated, [&activated](const QString& id) { activated.append(id); });
    QListView* list = sidebar.listView();
    const QRect row = list->visualRect(model.index(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    ASSERT_FALSE(activated.isEmpty());
    EXPECT_EQ(activated.last(), zebra);

    QTest::keyClicks(sidebar.searchField(), "-nothing");
    QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), 0, 2000);
    EXPECT_EQ(sidebar.resultChipText(), "0 ✕");
    sidebar.searchField()->clear();
    QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), 3, 2000);
}

TEST(LibrarySidebarLook, ScreenshotsLightAndDark)
{
    std::vector<NoteEntry> notes;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QStringList words = {"Project plan", "Meeting notes", "Reading list", "周报", "Ideas", "Recipe", "Trip"};
    for (int i = 0; i < 300; ++i) {
        NoteMeta m(QStringLiteral("%1 %2").arg(words[i % words.size()]).arg(i));
        m.updatedMs = now - qint64(i) * 3'600'000 * 7;
        m.pinned = i % 41 == 0;
        m.hasNp = i % 53 == 5;
        if (i % 3 == 0)
            m.tags = {"work", "2026"};
        notes.emplace_back(noteFilePath("/v", QStringLiteral("n%1").arg(i)), m, kMaskedBody, std::nullopt, true);
    }
    NoteListModel model;
    model.setNotes(notes);
    for (bool dark : {false, true}) {
        LibrarySidebar sidebar(&model);
        QPalette pal;
        if (dark) {
            pal.setColor(QPalette::Window, QColor(0x1E1F22));
            pal.setColor(QPalette::Base, QColor(0x1E1F22));
            pal.setColor(QPalette::Text, QColor(0xE6E1E5));
            pal.setColor(QPalette::WindowText, QColor(0xE6E1E5));
            pal.setColor(QPalette::ButtonText, QColor(0xE6E1E5));
            pal.setColor(QPalette::Button, QColor(0x2B2D31));
            pal.setColor(QPalette::PlaceholderText, QColor(0x9A9AA0));
            pal.setColor(QPalette::Highlight, QColor(0x8FB58A));
        } else {
            pal.setColor(QPalette::Window, QColor(0xF7F8F4));
            pal.setColor(QPalette::Base, QColor(0xF7F8F4));
            pal.setColor(QPalette::Text, QColor(0x1B1C18));
            pal.setColor(QPalette::Highlight, QColor(0x5B7553));
        }
        sidebar.setPalette(pal);
        sidebar.setAutoFillBackground(true);
        sidebar.setChinese(false);
        sidebar.resize(380, 720);
        sidebar.show();
        sidebar.listView()->setCurrentIndex(model.index(2));
        QApplication::processEvents();
        const QImage image = sidebar.grab().toImage();
        EXPECT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(artifactPath(dark ? "library_sidebar_dark.png" : "library_sidebar_light.png")));
    }
}

} // namespace
} // namespace zn
