// The editor pane on a real encrypted vault with a 5,000-block note: open to the first paint
// of the full document, keystroke to the draft handed to the note service, and a full flush.
// Each beside a bare baseline in the same run: decrypting the note and showing its text in a
// QTextEdit; a keystroke into a QPlainTextEdit whose text is then encoded as JSON; writing
// the same document straight through the repository.
#include "core/in_memory_credential_store.h"
#include "models/note_entry.h"
#include "services/notes/note_service.h"
#include "services/vault/encrypted_repo.h"
#include "services/vault/encrypted_repo_note_store.h"
#include "services/vault/file_service.h"
#include "services/vault/vault_crypto.h"
#include "services/vault/vault_keychain.h"
#include "widgets/editor_pane/editor_pane.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/rich_editor/wys_controller.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextEdit>

#include <benchmark/benchmark.h>

using namespace zn;
using ojson = nlohmann::ordered_json;

namespace {

constexpr int kBlocks = 5000;

void settleUntil(const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

void typeKey(QWidget* w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(w, &release);
}

// An unlocked vault in a temporary folder holding one note of kBlocks paragraphs.
struct Vault {
    QTemporaryDir tmp;
    InMemoryCredentialStore store;
    VaultKeychain keychain{&store};
    FileService files;
    std::unique_ptr<EncryptedRepo> repo;
    std::unique_ptr<EncryptedRepoNoteStore> noteStore;
    std::unique_ptr<NoteService> notes;
    QString id;
    ojson primary;
    QString plainText;

    Vault()
    {
        MkKdfParams p = MkKdfParams::newDefault();
        p.iter = VaultCrypto::kMinIterations;
        QFile f(tmp.filePath(QStringLiteral("mk.json")));
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray::fromStdString(p.toJson().dump()));
        f.close();
        EncryptedRepo::Options options;
        options.keychain = &keychain;
        options.registerAsGlobalNow = false;
        repo = std::make_unique<EncryptedRepo>(
            [](const QString&) -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("bench"); },
            [this](QString path, QString text) { return files.writeAtomic(path, text); }, options);
        QCoro::waitFor(repo->init(tmp.path()));
        noteStore = std::make_unique<EncryptedRepoNoteStore>(*repo);
        NoteService::Deps deps;
        deps.store = noteStore.get();
        deps.draftRoot = tmp.filePath(QStringLiteral("drafts"));
        notes = std::make_unique<NoteService>(deps);

        id = QCoro::waitFor(repo->create(QStringLiteral("note"), {}, QStringLiteral("Long")))->id;
        ojson root = ojson::array();
        ojson blocks = ojson::object();
        QStringList lines;
        for (int i = 0; i < kBlocks; ++i) {
            const std::string bid = "b" + std::to_string(i);
            const QString text = QStringLiteral("Block %1: a line of note text that is long enough to wrap once "
                                                "in a window of ordinary width.")
                                     .arg(i);
            root.push_back(bid);
            blocks[bid] = {{"id", bid}, {"type", i % 50 == 0 ? "heading" : "paragraph"}, {"content", {{"text", text.toStdString()}}}};
            if (i % 50 == 0)
                blocks[bid]["attrs"] = {{"level", 2}};
            lines << text;
        }
        primary = {{"format", "duzovu.primary"}, {"note_id", id.toStdString()}, {"doc", {{"root", root}, {"blocks", blocks}}}};
        plainText = lines.join(QLatin1Char('\n'));
        QCoro::waitFor(repo->writePrimaryJson(id, primary));
    }

    std::shared_ptr<NoteEntry> entry() const
    {
        return std::make_shared<NoteEntry>(tmp.filePath(QStringLiteral("notes/") + id + QStringLiteral(".md.enc")),
                                           NoteMeta(QStringLiteral("Long")), QString());
    }
};

Vault& vault()
{
    static Vault v;
    return v;
}

struct OpenPane {
    QWidget window;
    EditorPane* pane = nullptr;

    OpenPane()
    {
        Vault& v = vault();
        v.notes->clearAllPrimaryJsonCache();
        EditorPaneConfig c;
        c.note = v.entry();
        c.callbacks.onChanged = [] {};
        EditorPaneServices s;
        s.notes = v.notes.get();
        pane = new EditorPane(std::move(c), s, &window);
        window.resize(900, 700);
        pane->resize(900, 700);
        window.show();
        settleUntil([this] { return pane->editor() && !pane->editor()->isLoadingDocument(); });
        window.grab();
    }
    ~OpenPane()
    {
        QCoro::waitFor(vault().notes->flushAllPrimaryJsonBarrier());
    }
};

void paneOpen(benchmark::State& state)
{
    for (auto _ : state) {
        auto open = std::make_unique<OpenPane>();
        state.PauseTiming();
        open.reset(); // closing flushes and waits: not part of the open
        state.ResumeTiming();
    }
}

void bareOpen(benchmark::State& state)
{
    Vault& v = vault();
    for (auto _ : state) {
        const auto stored = QCoro::waitFor(v.repo->readPrimaryJson(v.id));
        QStringList lines;
        for (const auto& bid : (*stored)["doc"]["root"])
            lines << QString::fromStdString((*stored)["doc"]["blocks"][bid.get<std::string>()]["content"]["text"].get<std::string>());
        QTextEdit edit;
        edit.setPlainText(lines.join(QLatin1Char('\n')));
        edit.resize(900, 700);
        edit.show();
        QApplication::processEvents();
        edit.grab();
    }
}

void paneKeystroke(benchmark::State& state)
{
    OpenPane open;
    Vault& v = vault();
    open.pane->controller()->requestFocus();
    QApplication::processEvents();
    QWidget* view = open.pane->editor()->view();
    for (auto _ : state) {
        typeKey(view);
        open.pane->controller()->flushDraftNow(QStringLiteral("bench"));
        if (!v.notes->hasPendingPrimaryJson(v.id))
            state.SkipWithError("no draft handed over");
    }
}

void bareKeystroke(benchmark::State& state)
{
    QPlainTextEdit edit;
    edit.setPlainText(vault().plainText);
    edit.resize(900, 700);
    edit.show();
    edit.setFocus();
    QApplication::processEvents();
    for (auto _ : state) {
        typeKey(&edit);
        ojson j = ojson::array();
        for (const QString& line : edit.toPlainText().split(QLatin1Char('\n')))
            j.push_back(line.toStdString());
        benchmark::DoNotOptimize(j.dump());
    }
}

void paneFlush(benchmark::State& state)
{
    OpenPane open;
    open.pane->controller()->requestFocus();
    QApplication::processEvents();
    QWidget* view = open.pane->editor()->view();
    for (auto _ : state) {
        state.PauseTiming();
        typeKey(view);
        QApplication::processEvents();
        state.ResumeTiming();
        if (QCoro::waitFor(open.pane->flushSaveChainAsync()) != PaneFlushStatus::written)
            state.SkipWithError("flush failed");
    }
}

void bareFlush(benchmark::State& state)
{
    Vault& v = vault();
    int n = 0;
    for (auto _ : state) {
        ojson doc = v.primary;
        doc["doc"]["blocks"]["b1"]["content"]["text"] = "edit " + std::to_string(n++);
        QCoro::waitFor(v.repo->writePrimaryJson(v.id, doc));
    }
}

} // namespace

BENCHMARK(paneOpen)->Name("open/pane_5000_blocks")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(bareOpen)->Name("open/bare_decrypt_qtextedit")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(paneKeystroke)->Name("keystroke/pane_to_note_service")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(bareKeystroke)->Name("keystroke/bare_plaintext_json")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(paneFlush)->Name("flush/pane_5000_blocks")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(bareFlush)->Name("flush/bare_repo_write")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
