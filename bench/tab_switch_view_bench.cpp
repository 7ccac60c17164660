// Switching between two open tabs of 2,000-block notes on a real encrypted vault, through
// the main window's editor area, to the next painted frame (goal: under 16 ms). Beside it
// the bare baseline of the same run: a stack of two QTextEdits holding the same text,
// switched and painted.
#include "config/app_settings.h"
#include "core/in_memory_credential_store.h"
#include "models/note_entry.h"
#include "services/notes/note_service.h"
#include "services/vault/encrypted_repo.h"
#include "services/vault/encrypted_repo_note_store.h"
#include "services/vault/file_service.h"
#include "services/vault/vault_crypto.h"
#include "services/vault/vault_keychain.h"
#include "widgets/editor_pane/editor_pane.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/tabs/tab_workspace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextEdit>

#include <benchmark/benchmark.h>

using namespace zn;
using ojson = nlohmann::ordered_json;

namespace {

constexpr int kBlocks = 2000;

void settleUntil(const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Vault {
    QTemporaryDir tmp;
    InMemoryCredentialStore store;
    VaultKeychain keychain{&store};
    FileService files;
    std::unique_ptr<EncryptedRepo> repo;
    std::unique_ptr<EncryptedRepoNoteStore> noteStore;
    std::unique_ptr<NoteService> notes;
    QStringList ids;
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
        QStringList lines;
        for (int n = 0; n < 2; ++n) {
            const QString id = QCoro::waitFor(repo->create(QStringLiteral("note"), {}, QStringLiteral("Long %1").arg(n)))->id;
            ojson root = ojson::array();
            ojson blocks = ojson::object();
            for (int i = 0; i < kBlocks; ++i) {
                const std::string bid = "b" + std::to_string(i);
                const QString text = QStringLiteral("Note %1, block %2: a line of text long enough to wrap once in a "
                                                    "window of ordinary width.")
                                         .arg(n)
                                         .arg(i);
                root.push_back(bid);
                blocks[bid] = {{"id", bid}, {"type", "paragraph"}, {"content", {{"text", text.toStdString()}}}};
                if (n == 0)
                    lines << text;
            }
            const ojson primary = {{"format", "duzovu.primary"}, {"note_id", id.toStdString()}, {"doc", {{"root", root}, {"blocks", blocks}}}};
            QCoro::waitFor(repo->writePrimaryJson(id, primary));
            ids << id;
        }
        plainText = lines.join(QLatin1Char('\n'));
    }

    std::shared_ptr<NoteEntry> entry(int n) const
    {
        return std::make_shared<NoteEntry>(tmp.filePath(QStringLiteral("notes/") + ids[n] + QStringLiteral(".md.enc")),
                                           NoteMeta(QStringLiteral("Long %1").arg(n)), QString());
    }
};

QCoro::Task<std::optional<NoteEntry>> keepAsIs(NoteEntry note) { co_return note; }

void tabSwitch(benchmark::State& state)
{
    Vault v;
    TabWorkspace::Deps deps;
    deps.settings = [] { return AppSettings{}; };
    NoteService* notes = v.notes.get();
    deps.paneServices = [notes] {
        EditorPaneServices s;
        s.notes = notes;
        return s;
    };
    deps.commitNote = [](NoteEntry note) { return keepAsIs(std::move(note)); };
    TabWorkspace tabs(std::move(deps));
    tabs.resize(1000, 720);
    tabs.show();
    for (int n = 0; n < 2; ++n) {
        QCoro::waitFor(tabs.openNote(v.entry(n)));
        settleUntil([&] { return tabs.activePane() && tabs.activePane()->editor() && !tabs.activePane()->editor()->isLoadingDocument(); });
    }
    if (tabs.mountedPaneCount() != 2)
        state.SkipWithError("both tabs should keep their editors");
    int next = 0;
    for (auto _ : state) {
        QCoro::waitFor(tabs.switchToTab(next));
        tabs.grab();
        next = 1 - next;
    }
    QCoro::waitFor(v.notes->flushAllPrimaryJsonBarrier());
}

void bareSwitch(benchmark::State& state)
{
    Vault& v = *new Vault; // the text only; kept for the process
    QStackedWidget stack;
    for (int n = 0; n < 2; ++n) {
        auto* edit = new QTextEdit;
        edit->setPlainText(v.plainText);
        stack.addWidget(edit);
    }
    stack.resize(1000, 720);
    stack.show();
    QApplication::processEvents();
    int next = 0;
    for (auto _ : state) {
        stack.setCurrentIndex(next);
        stack.grab();
        next = 1 - next;
    }
}

} // namespace

BENCHMARK(tabSwitch)->Unit(benchmark::kMillisecond);
BENCHMARK(bareSwitch)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
