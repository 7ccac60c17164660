// The note library over a vault of 10,000 encrypted notes of ordinary size, each figure
// next to a bare baseline measured in the same run:
//   scan/*      index records to a listed, sorted library (goal: under 300 ms) vs copying
//               every record's title out of the index
//   search/*    one keyword keystroke over the list and the derived index (goal: under
//               20 ms) vs a bare case-insensitive find over the same texts
//   rebuild/*   full derived-index rebuild from the notes (goal: under 10 s) vs reading and
//               decrypting every note file
//   memory/*    bytes the list and the index hold (goal: under 100 MB) vs the bytes of the
//               texts themselves
// The vault is generated once into <build>/bench/library_vault_cache and reused.
#include "core/in_memory_credential_store.h"
#include "services/derived/derived_service.h"
#include "services/derived/derived_vault_ops.h"
#include "services/library/note_list_model.h"
#include "services/vault/encrypted_repo.h"
#include "services/vault/file_service.h"
#include "services/vault/vault_crypto.h"
#include "services/vault/vault_keychain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QUuid>
#include <QCoro/QCoroTask>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <malloc.h>
#include <unistd.h>
#include <map>

using namespace zn;

namespace {

constexpr int kNotes = 10000;
using ojson = nlohmann::ordered_json;

const QStringList& words()
{
    static const QStringList w = QStringLiteral(
        "project meeting budget review draft plan travel recipe garden reading list idea sketch "
        "quarterly report invoice client design research notes summary goals weekly journal "
        "architecture migration database schema interview feedback roadmap launch marketing "
        "holiday family birthday groceries workout running books movie podcast learning")
                                         .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return w;
}

QString sentence(QRandomGenerator& rng, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out.append(words()[int(rng.bounded(words().size()))]);
    QString s = out.join(QLatin1Char(' '));
    s[0] = s[0].toUpper();
    return s + QLatin1Char('.');
}

// About 1,500 characters: a heading and six paragraphs.
ojson noteJson(const QString& id, const QString& title, qint64 updated, QRandomGenerator& rng)
{
    ojson blocks = ojson::object();
    ojson root = ojson::array();
    auto add = [&](const char* type, const QString& text) {
        const std::string bid = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
        blocks[bid] = {{"id", bid}, {"type", type}, {"content", {{"text", text.toStdString()}, {"spans", ojson::array()}}}};
        root.push_back(bid);
    };
    add("header2", sentence(rng, 4));
    for (int p = 0; p < 6; ++p)
        add("paragraph", sentence(rng, 30));
    return ojson{{"format", "duzovu.primary"},
                 {"note_id", id.toStdString()},
                 {"meta", {{"title", title.toStdString()}, {"updated_at", updated}}},
                 {"doc", {{"payload_kind", "blocks_v2_primary"}, {"root", root}, {"blocks", blocks}}}};
}

QCoro::Task<std::optional<QString>> benchPassword(QString) { co_return QStringLiteral("bench"); }

struct VaultHolder {
    InMemoryCredentialStore store;
    VaultKeychain keychain{&store};
    FileService files;
    std::unique_ptr<EncryptedRepo> repo;
    QString root;

    VaultHolder()
    {
        root = QCoreApplication::applicationDirPath() + QStringLiteral("/library_vault_cache");
        const bool fresh = !QFile::exists(root + QStringLiteral("/index.json.enc"));
        if (fresh) {
            QDir(root).removeRecursively();
            QDir().mkpath(root);
            MkKdfParams p = MkKdfParams::newDefault();
            p.iter = VaultCrypto::kMinIterations;
            QFile f(root + QStringLiteral("/mk.json"));
            if (f.open(QIODevice::WriteOnly))
                f.write(QByteArray::fromStdString(p.toJson().dump()));
        }
        EncryptedRepo::Options options;
        options.keychain = &keychain;
        options.registerAsGlobalNow = false;
        FileService* fs = &files;
        repo = std::make_unique<EncryptedRepo>(benchPassword,
                                               [fs](QString path, QString text) { return fs->writeAtomic(path, text); },
                                               options);
        QCoro::waitFor(repo->init(root));
        if (fresh)
            generate();
    }

    void generate()
    {
        std::fprintf(stderr, "generating %d notes into %s\n", kNotes, qPrintable(root));
        QRandomGenerator rng(42);
        QDir().mkpath(root + QStringLiteral("/notes"));
        const qint64 base = 1'760'000'000'000LL;
        for (int i = 0; i < kNotes; ++i) {
            const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            const QString title = sentence(rng, 3).chopped(1) + QStringLiteral(" %1").arg(i);
            const qint64 updated = base + qint64(rng.bounded(90 * 24 * 3600)) * 1000;
            const SecretKey dek(VaultCrypto::randBytes(VaultCrypto::kKeyLength));
            const QString envelope =
                VaultCrypto::encryptTextWithDek(dek, QString::fromStdString(noteJson(id, title, updated, rng).dump()));
            QFile f(root + QStringLiteral("/notes/") + id + QStringLiteral(".json.enc"));
            if (f.open(QIODevice::WriteOnly))
                f.write(envelope.toUtf8());
            IndexRecord r;
            r.id = id;
            r.title = title;
            r.tags = {words()[i % words().size()], QStringLiteral("2026")};
            r.pinned = i % 500 == 0;
            r.createdMs = updated;
            r.updatedMs = updated;
            r.wraps["mk"] = VaultCrypto::wrapDek(repo->masterKey(), dek).toJson();
            repo->insertIndexRecord(r);
        }
        QCoro::waitFor(repo->saveIndexPublic());
    }
};

VaultHolder& vault()
{
    static VaultHolder holder;
    return holder;
}

DerivedService& builtIndex()
{
    static DerivedService* service = [] {
        auto* s = new DerivedService();
        const DerivedVaultOps ops = DerivedVaultOps::forRepo(vault().repo.get());
        QCoro::waitFor(s->init(ops.loadBlob, ops.listNoteIds, ops.noteLoader, ops.persistBlob));
        if (s->needsRebuild())
            QCoro::waitFor(s->rebuildAll());
        return s;
    }();
    return *service;
}

void scanLibrary(benchmark::State& state)
{
    EncryptedRepo* repo = vault().repo.get();
    for (auto _ : state) {
        NoteListModel model;
        model.setNotes(QCoro::waitFor(scanVault(repo, {}, true)));
        benchmark::DoNotOptimize(model.rowCount());
    }
}

void scanBare(benchmark::State& state)
{
    EncryptedRepo* repo = vault().repo.get();
    for (auto _ : state) {
        std::vector<QString> titles;
        for (const auto& r : QCoro::waitFor(repo->list()))
            titles.push_back(r->title);
        benchmark::DoNotOptimize(titles.data());
    }
}

void searchKeystroke(benchmark::State& state)
{
    NoteListModel model;
    model.setDerivedService(&builtIndex());
    model.setNotes(QCoro::waitFor(scanVault(vault().repo.get(), {}, true)));
    int i = 0;
    for (auto _ : state) {
        // Alternating keywords, so no keystroke is answered from the previous one's hits.
        model.setKeyword(i++ % 2 ? QStringLiteral("migratio") : QStringLiteral("migration"));
        benchmark::DoNotOptimize(model.rowCount());
    }
}

void searchBare(benchmark::State& state)
{
    std::vector<QString> texts;
    for (const auto& [id, e] : builtIndex().index().search)
        texts.push_back(e.title + QLatin1Char('\n') + e.plainText);
    int i = 0;
    for (auto _ : state) {
        const QString k = i++ % 2 ? QStringLiteral("migratio") : QStringLiteral("migration");
        int hits = 0;
        for (const QString& t : texts)
            hits += t.contains(k, Qt::CaseInsensitive);
        benchmark::DoNotOptimize(hits);
    }
}

void rebuildIndex(benchmark::State& state)
{
    const DerivedVaultOps ops = DerivedVaultOps::forRepo(vault().repo.get());
    for (auto _ : state) {
        DerivedService service;
        QCoro::waitFor(service.init({}, ops.listNoteIds, ops.noteLoader, {}));
        QCoro::waitFor(service.rebuildAll());
        benchmark::DoNotOptimize(service.index().search.size());
    }
}

void rebuildBare(benchmark::State& state)
{
    EncryptedRepo* repo = vault().repo.get();
    for (auto _ : state) {
        qint64 bytes = 0;
        for (const auto& r : QCoro::waitFor(repo->list())) {
            auto json = QCoro::waitFor(repo->readPrimaryJson(r->id));
            bytes += json ? qint64(json->size()) : 0;
        }
        benchmark::DoNotOptimize(bytes);
    }
}

// Resident memory of the process (mallinfo is blind under the sanitizers' allocator). Freed
// heap goes back to the system first, so the rebuild's passing work space is not counted
// as what the list and the index keep.
size_t heapInUse()
{
    malloc_trim(0);
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? size_t(parts[1].toULongLong()) * size_t(sysconf(_SC_PAGESIZE)) : 0;
}

void memoryListAndIndex(benchmark::State& state)
{
    const DerivedVaultOps ops = DerivedVaultOps::forRepo(vault().repo.get());
    for (auto _ : state) {
        const size_t before = heapInUse();
        auto* service = new DerivedService();
        QCoro::waitFor(service->init({}, ops.listNoteIds, ops.noteLoader, {}));
        QCoro::waitFor(service->rebuildAll());
        auto* model = new NoteListModel();
        model->setNotes(QCoro::waitFor(scanVault(vault().repo.get(), {}, true)));
        const size_t after = heapInUse();
        state.counters["MB"] = double(after - before) / 1e6;
        delete model;
        delete service;
    }
}

void memoryBare(benchmark::State& state)
{
    for (auto _ : state) {
        size_t bytes = 0;
        for (const auto& [id, e] : builtIndex().index().search)
            bytes += size_t(e.title.size() + e.plainText.size()) * sizeof(QChar);
        state.counters["MB"] = double(bytes) / 1e6;
    }
}

} // namespace

BENCHMARK(scanLibrary)->Name("scan/library_10000")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(scanBare)->Name("scan/bare_titles_10000")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(searchKeystroke)->Name("search/keystroke_10000")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(searchBare)->Name("search/bare_find_10000")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(rebuildIndex)->Name("rebuild/derived_10000")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(rebuildBare)->Name("rebuild/bare_decrypt_10000")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(memoryListAndIndex)->Name("memory/list_and_index_10000")->Iterations(1);
BENCHMARK(memoryBare)->Name("memory/bare_texts_10000")->Iterations(1);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    vault();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
