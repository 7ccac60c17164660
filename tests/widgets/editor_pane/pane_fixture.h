#pragma once
// An editor pane on a real encrypted vault in a temporary folder, with the note service
// and the editor on one clock the test steps.
#include "models/note_entry.h"
#include "services/notes/note_service.h"
#include "services/vault/encrypted_repo_note_store.h"
#include "services/vault/note_history_service.h"
#include "services/vault_fixture.h"
#include "widgets/editor_pane/editor_pane.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/rich_editor/ui_events.h"
#include "widgets/rich_editor/wys_controller.h"

#include <QApplication>
#include <QVBoxLayout>

namespace zn::test {

using ojson = nlohmann::ordered_json;

class PaneFixture : public VaultFixture {
protected:
    ManualClock clock;
    QTemporaryDir drafts;
    std::unique_ptr<EncryptedRepoNoteStore> noteStore;
    std::unique_ptr<NoteService> notes;
    std::unique_ptr<NoteHistoryService> history; // set by tests that take snapshots
    std::vector<ojson> conflictCopies; // versions the note service kept aside
    std::vector<QString> keptDrafts;   // stale drafts the pane handed over
    QStringList failures;
    int changes = 0;
    std::unique_ptr<QWidget> window;
    EditorPane* pane = nullptr;

    void SetUp() override
    {
        VaultFixture::SetUp();
        noteStore = std::make_unique<EncryptedRepoNoteStore>(*repo);
        NoteService::Deps deps;
        deps.store = noteStore.get();
        deps.clock = &clock;
        deps.timers = &clock;
        deps.draftRoot = drafts.path();
        notes = std::make_unique<NoteService>(deps);
        notes->onStalePendingArtifact = [this](const QString&, const ojson& doc, const QString&) -> QCoro::Task<bool> {
            conflictCopies.push_back(doc);
            co_return true;
        };
    }

    void TearDown() override
    {
        window.reset(); // the pane's last flush starts here
        runTask(notes->flushAllPrimaryJsonBarrier());
        settle();
        // The pane's closing snapshot may still be writing.
        waitUntil([&] { return !history || history->pendingSaves() == 0; }, 10000);
        history.reset();
        notes.reset();
        noteStore.reset();
    }

    // A stored note of plain paragraphs, in the editor's own block form.
    QString storedNote(const QStringList& paragraphs, const QString& title = QStringLiteral("T"))
    {
        auto record = must(repo->create(QStringLiteral("note"), {}, title));
        must(repo->writePrimaryJson(record->id, primaryOf(record->id, paragraphs)));
        return record->id;
    }

    static ojson primaryOf(const QString& id, const QStringList& paragraphs)
    {
        ojson root = ojson::array();
        ojson blocks = ojson::object();
        for (int i = 0; i < paragraphs.size(); ++i) {
            const std::string bid = "p" + std::to_string(i);
            root.push_back(bid);
            blocks[bid] = {{"id", bid}, {"type", "paragraph"}, {"content", {{"text", paragraphs[i].toStdString()}}}};
        }
        ojson j = ojson::object();
        j["format"] = "duzovu.primary";
        j["note_id"] = id.toStdString();
        j["meta"] = {{"title", "T"}};
        j["doc"] = {{"root", root}, {"blocks", blocks}};
        return j;
    }

    std::shared_ptr<NoteEntry> entryOf(const QString& id, const QString& body = {})
    {
        return std::make_shared<NoteEntry>(root() + QStringLiteral("/notes/") + id + QStringLiteral(".md.enc"),
                                           NoteMeta(QStringLiteral("T")), body);
    }

    EditorPaneConfig configFor(std::shared_ptr<NoteEntry> note)
    {
        EditorPaneConfig c;
        c.note = std::move(note);
        c.callbacks.onChanged = [this] { ++changes; };
        c.callbacks.onKeepDraftAsConflictCopy = [this](NoteEntry, QString draft) -> QCoro::Task<std::optional<QString>> {
            keptDrafts.push_back(draft);
            co_return QStringLiteral("/copies/conflict.md.enc");
        };
        return c;
    }

    EditorPane* open(std::shared_ptr<NoteEntry> note, const std::function<void(EditorPaneConfig&)>& adjust = {})
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        EditorPaneServices services;
        services.notes = notes.get();
        services.history = history.get();
        services.vaultRoot = root();
        services.clock = &clock;
        services.timers = &clock;
        EditorPaneConfig config = configFor(std::move(note));
        if (adjust)
            adjust(config);
        pane = new EditorPane(std::move(config), services, window.get());
        QObject::connect(pane, &EditorPane::saveFailed, [this](const QString& m) { failures << m; });
        layout->addWidget(pane);
        window->resize(700, 520);
        window->show();
        QApplication::setActiveWindow(window.get());
        waitForEditor();
        return pane;
    }

    void switchTo(std::shared_ptr<NoteEntry> note)
    {
        pane->setConfig(configFor(std::move(note)));
        waitForEditor();
    }

    void waitForEditor()
    {
        ASSERT_TRUE(waitUntil([this] {
            return pane->editor() && !pane->editor()->isLoadingDocument() && !pane->state().primaryJsonExists;
        }));
        settle();
    }

    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    // Steps the clock in small steps, letting file work finish between them.
    void tick(qint64 ms)
    {
        for (qint64 done = 0; done < ms; done += 50) {
            clock.advance(std::min<qint64>(50, ms - done));
            settle();
        }
    }

    // Types at the end of the note, in a paragraph of its own.
    void typeParagraph(const QString& text)
    {
        pane->controller()->requestFocus();
        settle();
        QWidget* view = pane->editor()->view();
        keyClick(view, Qt::Key_End, {}, Qt::ControlModifier);
        keyClick(view, Qt::Key_Return, QStringLiteral("\r"));
        keyClicks(view, text);
        settle();
    }

    // Every paragraph text of the note as stored in the vault, read through the repository.
    QString storedText(const QString& id)
    {
        const auto stored = must(noteStore->readPrimaryJson(id, std::nullopt));
        return stored ? textOfDoc((*stored)["doc"]) : QStringLiteral("<none>");
    }

    static QString textOfDoc(const ojson& doc)
    {
        QStringList out;
        if (doc.contains("root") && doc.contains("blocks"))
            for (const auto& bid : doc["root"]) {
                const auto& b = doc["blocks"][bid.get<std::string>()];
                if (b.contains("content") && b["content"].contains("text"))
                    out << QString::fromStdString(b["content"]["text"].get<std::string>());
            }
        return out.join(QLatin1Char('\n'));
    }

    QString editorText() const { return pane->controller()->getLivePlainText(); }

    int primaryWrites(const QString& id) const
    {
        return int(writtenPaths.count(QStringLiteral("notes/") + id + QStringLiteral(".json.enc")));
    }
};

} // namespace zn::test
