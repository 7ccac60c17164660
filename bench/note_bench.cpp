// Primary JSON build + canonical hash of a large note, block merge of two versions, note
// creation into a real vault, wiki-link resolution and note thumbnails, each beside a bare
// baseline measured in the same run.
#include "core/sync/block_level_merge.h"
#include "services/links/note_resolver.h"
#include "services/notes/note_creation_service.h"
#include "services/notes/primary_json.h"
#include "services/signals/signal_service.h"
#include "services/thumbnails/thumbnail_renderer.h"
#include "services/vault/encrypted_repo.h"
#include "services/vault/file_service.h"
#include "utils/atomic_file.h"
#include "core/in_memory_credential_store.h"
#include "services/vault/vault_keychain.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QCoro/QCoroTask>
#include <benchmark/benchmark.h>

using namespace zn;
using nlohmann::ordered_json;

namespace {

ordered_json blockDoc(int blocks, const std::string& tag)
{
    ordered_json root = ordered_json::array();
    ordered_json map = ordered_json::object();
    auto& m = map.get_ref<ordered_json::object_t&>();
    for (int i = 0; i < blocks; ++i) {
        const std::string id = "blk" + std::to_string(i);
        root.push_back(id);
        m.emplace_back(id, ordered_json{{"id", id},
                                        {"type", i % 7 == 0 ? "heading" : "paragraph"},
                                        {"text", tag + " line " + std::to_string(i) + " lorem ipsum dolor sit amet"},
                                        {"attrs", {{"level", i % 3}, {"marks", ordered_json::array()}}}});
    }
    return {{"root", root}, {"blocks", map}};
}

void BM_BuildAndHashPrimaryJson5000(benchmark::State& state)
{
    const ordered_json doc = blockDoc(5000, "x");
    NoteMeta meta("Bench note");
    meta.tags = {"a", "b"};
    const NoteEntry entry("notes/n.md.enc", meta, {});
    for (auto _ : state) {
        const ordered_json pj = buildV2PrimaryJson(doc, entry, "n", 1000);
        benchmark::DoNotOptimize(canonHashOf(pj));
    }
}
BENCHMARK(BM_BuildAndHashPrimaryJson5000)->Unit(benchmark::kMillisecond);

// The floor: SHA-256 of the already compact text, no building and no canonical form.
void BM_Sha256OfCompactText5000(benchmark::State& state)
{
    const ordered_json pj = buildV2PrimaryJson(blockDoc(5000, "x"), NoteEntry("notes/n.md.enc", NoteMeta("B"), {}), "n", 1);
    for (auto _ : state) {
        const std::string text = pj.dump();
        benchmark::DoNotOptimize(QCryptographicHash::hash(QByteArrayView(text.data(), qsizetype(text.size())),
                                                          QCryptographicHash::Sha256));
    }
}
BENCHMARK(BM_Sha256OfCompactText5000)->Unit(benchmark::kMillisecond);

void BM_BlockMerge2000(benchmark::State& state)
{
    const ordered_json base = {{"meta", {{"updated_at", 1}}}, {"doc", blockDoc(2000, "base")}};
    ordered_json local = base, remote = base;
    local["meta"]["updated_at"] = 3;
    remote["meta"]["updated_at"] = 2;
    for (int i = 0; i < 2000; i += 10)
        local["doc"]["blocks"]["blk" + std::to_string(i)]["text"] = "local edit";
    for (int i = 5; i < 2000; i += 10)
        remote["doc"]["blocks"]["blk" + std::to_string(i)]["text"] = "remote edit";
    for (auto _ : state) {
        auto r = blockLevelMerge(&base, local, remote, 9);
        benchmark::DoNotOptimize(r.mergedDoc);
    }
}
BENCHMARK(BM_BlockMerge2000)->Unit(benchmark::kMillisecond);

// ---- note creation into a real vault ----

template <typename T>
T benchWait(QCoro::Task<T>&& task)
{
    return QCoro::waitFor(std::move(task));
}

struct BenchVault {
    QTemporaryDir tmp;
    InMemoryCredentialStore store;
    VaultKeychain keychain{&store};
    FileService files;
    std::unique_ptr<EncryptedRepo> repo;

    BenchVault()
    {
        const QString root = tmp.path() + QStringLiteral("/vault");
        QDir().mkpath(root);
        MkKdfParams p = MkKdfParams::newDefault();
        p.iter = VaultCrypto::kMinIterations;
        writeFileAtomically(root + QStringLiteral("/mk.json"), QByteArray::fromStdString(p.toJson().dump()));
        EncryptedRepo::Options options;
        options.keychain = &keychain;
        repo = std::make_unique<EncryptedRepo>(
            [](const QString&) -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("bench pw"); },
            [this](QString path, QString text) { return files.writeAtomic(path, text); }, options);
        benchWait(repo->init(root));
    }
};

QCoro::Task<void> createNotes(NoteCreationService* creation, EncryptedRepo* repo, int count)
{
    for (int i = 0; i < count; ++i) {
        NoteCreationResult made = creation->createInMemory(QStringLiteral("note"), repo->masterKey(), {},
                                                           QStringLiteral("Note %1").arg(i), repo->rootPath());
        NotePersistOptions options;
        options.deferIndexSave = true;
        options.initialContent = QStringLiteral("# Heading\nsome text\n- [ ] a task");
        auto persist = creation->persistToStorage(std::move(made), std::move(options));
        co_await persist;
    }
    auto save = repo->saveIndexPublic();
    co_await save;
}

void BM_CreateNotes1000(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto vault = std::make_unique<BenchVault>();
        SignalService signals;
        NoteCreationService creation(NoteCreationService::Deps{[&vault] { return vault->repo.get(); }, &signals, nullptr});
        state.ResumeTiming();
        benchWait(createNotes(&creation, vault->repo.get(), 1000));
        state.PauseTiming();
        vault.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateNotes1000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: the same number of AES-GCM envelopes written atomically, nothing else.
void BM_EncryptAndWrite1000Baseline(benchmark::State& state)
{
    QTemporaryDir tmp;
    const SecretKey key(VaultCrypto::randBytes(32));
    const QString text = QString(900, QLatin1Char('x'));
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            const QString envelope = VaultCrypto::encryptTextWithDek(key, text);
            writeFileAtomically(tmp.filePath(QStringLiteral("n%1.json.enc").arg(i)), envelope.toUtf8());
        }
    }
}
BENCHMARK(BM_EncryptAndWrite1000Baseline)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- wiki links ----

std::vector<NoteEntry> benchNotes(int count)
{
    std::vector<NoteEntry> notes;
    notes.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        NoteMeta meta(QStringLiteral("Note title %1").arg(i));
        meta.aliases = {QStringLiteral("alias %1").arg(i)};
        notes.emplace_back(QStringLiteral("/v/notes/id%1.md.enc").arg(i), meta, QString());
    }
    return notes;
}

QStringList benchLinks(int count)
{
    QStringList links;
    for (int i = 0; i < count; ++i)
        links.append(i % 3 == 0 ? QStringLiteral("[[ALIAS %1|shown]]").arg(i) : QStringLiteral("[[Note Title %1]]").arg(i));
    return links;
}

// Rebuild from a 10,000-note list and resolve 10,000 links.
void BM_ResolveWikiLinks10000(benchmark::State& state)
{
    const std::vector<NoteEntry> notes = benchNotes(10000);
    const QStringList links = benchLinks(10000);
    for (auto _ : state) {
        NoteResolver resolver;
        resolver.rebuild(notes, {});
        int found = 0;
        for (const QString& link : links)
            found += resolver.resolveWikiLink(link).has_value();
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_ResolveWikiLinks10000)->Unit(benchmark::kMillisecond);

// The floor: one hash of lower-cased titles, filled and asked as often.
void BM_PlainHashLookup10000Baseline(benchmark::State& state)
{
    const std::vector<NoteEntry> notes = benchNotes(10000);
    const QStringList links = benchLinks(10000);
    for (auto _ : state) {
        QHash<QString, QString> titles;
        for (const NoteEntry& n : notes)
            titles.insert(n.meta.title.toLower(), n.filePath);
        int found = 0;
        for (const QString& link : links)
            found += titles.contains(link.mid(2, link.size() - 4).toLower());
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_PlainHashLookup10000Baseline)->Unit(benchmark::kMillisecond);

// ---- thumbnails ----

ordered_json thumbDoc(int blocks)
{
    ordered_json root = ordered_json::array();
    ordered_json map = ordered_json::object();
    for (int i = 0; i < blocks; ++i) {
        const std::string id = "b" + std::to_string(i);
        root.push_back(id);
        const char* type = i % 9 == 0 ? "heading" : i % 5 == 0 ? "list_item" : i % 7 == 0 ? "todo_item" : "paragraph";
        map[id] = {{"id", id},
                   {"type", type},
                   {"content", {{"text", "Line " + std::to_string(i) + " of a long note with some words to wrap"}, {"spans", ordered_json::array()}}},
                   {"attrs", {{"level", 2}}}};
    }
    return {{"note_id", "n"}, {"meta", {{"title", "A long note"}}}, {"doc", {{"root", root}, {"blocks", map}}}};
}

void BM_Thumbnail1000Blocks(benchmark::State& state)
{
    const ordered_json doc = thumbDoc(1000);
    for (auto _ : state) {
        auto png = benchWait(ThumbnailGenerator::render({}, {}, doc, ThumbnailStyle{}));
        benchmark::DoNotOptimize(png);
    }
}
BENCHMARK(BM_Thumbnail1000Blocks)->Unit(benchmark::kMillisecond);

// The floor: a blank 600 x 800 page encoded as PNG.
void BM_BlankPagePngBaseline(benchmark::State& state)
{
    for (auto _ : state) {
        QImage image(600, 800, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0xEF, 0xF3, 0xE8));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_BlankPagePngBaseline)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
