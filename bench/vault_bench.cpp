// Vault cryptography and index: each figure next to the best alternative in the same run.
//   derive/*      master-key derivation at 600,000 rounds vs a bare PKCS5_PBKDF2_HMAC call
//   envelope/*    envelope encrypt + decrypt vs bare AES-256-GCM + base64 of the same bytes
//   index/*       save and load of a 10,000-record index (goal: under 100 ms each)
//   notes/*       write then read back 1,000 notes of 10 KiB; one note of 5 MB
//   attachment/*  import (save) and read of a 20 MB attachment
//   The bare side of notes and attachments: the same envelope written with a plain
//   temporary file, fsync and rename, read back and decrypted, with no repository around it.
#include "core/in_memory_credential_store.h"
#include "services/vault/vault_keychain.h"
#include "services/vault/encrypted_repo.h"
#include "services/vault/file_service.h"
#include "services/vault/notes_package_import_engine.h"
#include "services/vault/vault_crypto.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QCoro/QCoroTask>
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <map>
#include <thread>
#include <unistd.h>
#include <zip.h>

using namespace zn;

namespace {

const MkKdfParams& benchParams()
{
    static const MkKdfParams p = [] {
        MkKdfParams k = MkKdfParams::newDefault();
        k.iter = 600000;
        return k;
    }();
    return p;
}

void deriveVault(benchmark::State& state)
{
    for (auto _ : state) {
        SecretKey key = QCoro::waitFor(VaultCrypto::deriveMk(QStringLiteral("correct horse battery"), benchParams()));
        benchmark::DoNotOptimize(key.data());
    }
}

void deriveBare(benchmark::State& state)
{
    const QByteArray salt = VaultCrypto::b64d(benchParams().salt);
    const QByteArray pwd("correct horse battery");
    unsigned char out[32];
    for (auto _ : state) {
        PKCS5_PBKDF2_HMAC(pwd.constData(), int(pwd.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), 600000, EVP_sha256(), 32, out);
        benchmark::DoNotOptimize(out);
    }
}

void envelopeVault(benchmark::State& state)
{
    const SecretKey key(VaultCrypto::randBytes(32));
    const QByteArray plain = VaultCrypto::randBytes(int(state.range(0)));
    for (auto _ : state) {
        const QString env = VaultCrypto::encryptBytesWithDek(key, plain);
        QByteArray back = VaultCrypto::decryptBytesWithDek(key, env);
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The same work with nothing around it: GCM both ways and base64 of nonce, tag and ciphertext.
void envelopeBare(benchmark::State& state)
{
    unsigned char key[32];
    RAND_bytes(key, 32);
    const QByteArray plain = VaultCrypto::randBytes(int(state.range(0)));
    const int n = int(plain.size());
    std::vector<unsigned char> ct(n + 16), pt(n + 16), b64(4 * ((n + 2) / 3) + 1), dec(n + 3);
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
    for (auto _ : state) {
        unsigned char nonce[12], tag[16], nb[17], tb[25], nd[12], td[18];
        RAND_bytes(nonce, 12);
        EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
        int len = 0, fin = 0;
        EVP_EncryptInit_ex2(c, cipher, key, nonce, nullptr);
        EVP_EncryptUpdate(c, ct.data(), &len, reinterpret_cast<const unsigned char*>(plain.constData()), n);
        EVP_EncryptFinal_ex(c, ct.data() + len, &fin);
        EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_GET_TAG, 16, tag);
        EVP_CIPHER_CTX_free(c);
        EVP_EncodeBlock(nb, nonce, 12);
        EVP_EncodeBlock(tb, tag, 16);
        const int bl = EVP_EncodeBlock(b64.data(), ct.data(), n);
        EVP_DecodeBlock(nd, nb, 16);
        EVP_DecodeBlock(td, tb, 24);
        EVP_DecodeBlock(dec.data(), b64.data(), bl);
        c = EVP_CIPHER_CTX_new();
        EVP_DecryptInit_ex2(c, cipher, key, nd, nullptr);
        EVP_DecryptUpdate(c, pt.data(), &len, dec.data(), n);
        EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_SET_TAG, 16, td);
        const int ok = EVP_DecryptFinal_ex(c, pt.data() + len, &fin);
        EVP_CIPHER_CTX_free(c);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(pt.data());
    }
    EVP_CIPHER_free(cipher);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// An unlocked, empty vault in a temporary folder.
struct IndexFixtureBase {
    QTemporaryDir tmp;
    InMemoryCredentialStore store;
    VaultKeychain keychain{&store};
    FileService files;
    std::unique_ptr<EncryptedRepo> repo;

    IndexFixtureBase()
    {
        MkKdfParams p = MkKdfParams::newDefault();
        p.iter = VaultCrypto::kMinIterations;
        QDir().mkpath(tmp.path());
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
    }
};

struct IndexFixture : IndexFixtureBase {
    IndexFixture()
    {
        const SecretKey wrapKey(VaultCrypto::randBytes(32));
        for (int i = 0; i < 10000; ++i) {
            IndexRecord r;
            r.id = QStringLiteral("note-%1-0d4c2f7e-9a41-4b8e-b1f0").arg(i);
            r.title = QStringLiteral("A note title of ordinary length number %1").arg(i);
            r.tags = {QStringLiteral("work"), QStringLiteral("ideas")};
            r.createdMs = 1700000000000 + i;
            r.updatedMs = 1700000000000 + i;
            r.wraps["mk"] = VaultCrypto::wrapDek(wrapKey, wrapKey).toJson();
            repo->insertIndexRecord(r);
        }
        QCoro::waitFor(repo->saveIndexPublic());
    }
};

IndexFixture& indexFixture()
{
    static IndexFixture fixture;
    return fixture;
}

void indexSave(benchmark::State& state)
{
    IndexFixture& f = indexFixture();
    for (auto _ : state)
        QCoro::waitFor(f.repo->saveIndexPublic());
}

void indexLoad(benchmark::State& state)
{
    IndexFixture& f = indexFixture();
    for (auto _ : state) // a lookup of an unknown id reloads the whole index from disk
        benchmark::DoNotOptimize(QCoro::waitFor(f.repo->hasIndexRecord(QStringLiteral("absent"))));
}

// Every record looked up by id once, as batch operations over many notes do.
void indexLookupEach(benchmark::State& state)
{
    IndexFixture& f = indexFixture();
    QStringList ids;
    for (int i = 0; i < 10000; ++i)
        ids.append(QStringLiteral("note-%1-0d4c2f7e-9a41-4b8e-b1f0").arg(i));
    for (auto _ : state)
        for (const QString& id : ids)
            benchmark::DoNotOptimize(f.repo->noteHasMkWrap(id));
}

// A vault with notes to write, opened once for all note and attachment benchmarks.
struct NotesFixture {
    QTemporaryDir tmp;
    InMemoryCredentialStore store;
    VaultKeychain keychain{&store};
    FileService files;
    std::unique_ptr<EncryptedRepo> repo;
    QStringList ids;

    NotesFixture()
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
        for (int i = 0; i < 1000; ++i)
            ids.append(QCoro::waitFor(repo->create(QStringLiteral("note"), {}, QStringLiteral("n%1").arg(i)))->id);
    }
};

NotesFixture& notesFixture()
{
    static NotesFixture fixture;
    return fixture;
}

nlohmann::ordered_json noteOfSize(const QString& id, int bytes)
{
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["format"] = "duzovu.primary";
    j["note_id"] = id.toStdString();
    j["doc"] = {{"root", {"b"}}, {"blocks", {{"b", {{"text", std::string(size_t(bytes), 'x')}}}}}};
    return j;
}

QCoro::Task<void> writeAndReadNotes(EncryptedRepo* repo, QStringList ids, int bytes)
{
    for (const QString& id : ids) {
        PrimaryJsonWriteOptions options;
        const nlohmann::ordered_json doc = noteOfSize(id, bytes);
        options.preEncodedJson = QString::fromStdString(doc.dump());
        auto write = repo->writePrimaryJson(id, doc, options);
        co_await write;
    }
    for (const QString& id : ids) {
        auto read = repo->readPrimaryJson(id);
        auto doc = co_await read;
        benchmark::DoNotOptimize(doc);
    }
}

void bareWrite(const QString& path, const QString& text)
{
    QSaveFile f(path); // temporary sibling, fsync, rename
    f.open(QIODevice::WriteOnly);
    f.write(text.toUtf8());
    f.commit();
}

// The same envelopes and the same kind of atomic file write, with nothing around them.
void bareWriteAndRead(const QString& dir, int count, int bytes)
{
    const SecretKey key(VaultCrypto::randBytes(32));
    for (int i = 0; i < count; ++i)
        bareWrite(dir + QStringLiteral("/bare%1.enc").arg(i),
                  VaultCrypto::encryptTextWithDek(key, QString::fromStdString(noteOfSize(QString::number(i), bytes).dump())));
    for (int i = 0; i < count; ++i) {
        QFile f(dir + QStringLiteral("/bare%1.enc").arg(i));
        f.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(VaultCrypto::decryptAndParse(key, QString::fromUtf8(f.readAll())));
    }
}

void notes1000Vault(benchmark::State& state)
{
    NotesFixture& f = notesFixture();
    for (auto _ : state)
        QCoro::waitFor(writeAndReadNotes(f.repo.get(), f.ids, 10 * 1024));
}

void notes1000Bare(benchmark::State& state)
{
    NotesFixture& f = notesFixture();
    for (auto _ : state)
        bareWriteAndRead(f.tmp.path(), 1000, 10 * 1024);
}

void note5MbVault(benchmark::State& state)
{
    NotesFixture& f = notesFixture();
    for (auto _ : state)
        QCoro::waitFor(writeAndReadNotes(f.repo.get(), {f.ids.first()}, 5 * 1024 * 1024));
}

void note5MbBare(benchmark::State& state)
{
    NotesFixture& f = notesFixture();
    for (auto _ : state)
        bareWriteAndRead(f.tmp.path(), 1, 5 * 1024 * 1024);
}

void attachment20MbVault(benchmark::State& state)
{
    NotesFixture& f = notesFixture();
    const QByteArray bytes = VaultCrypto::randBytes(20 * 1024 * 1024);
    for (auto _ : state) {
        QCoro::waitFor(f.repo->saveAttachment(bytes, f.ids.first(), QStringLiteral("big.bin")));
        if (state.range(0))
            benchmark::DoNotOptimize(QCoro::waitFor(f.repo->readAttachment(f.ids.first(), QStringLiteral("big.bin"))));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void attachment20MbBare(benchmark::State& state)
{
    NotesFixture& f = notesFixture();
    const SecretKey key(VaultCrypto::randBytes(32));
    const QByteArray bytes = VaultCrypto::randBytes(20 * 1024 * 1024);
    const QString path = f.tmp.filePath(QStringLiteral("bare.bin.enc"));
    for (auto _ : state) {
        bareWrite(path, VaultCrypto::encryptBytesWithDek(key, bytes));
        if (state.range(0)) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            benchmark::DoNotOptimize(VaultCrypto::decryptBytesWithDek(key, QString::fromUtf8(file.readAll())));
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}


// ---- note package import ----
// A package of 1,000 notes (2 KiB of JSON each) and attachments of 1 MiB each, written
// once per size. Peak heap is sampled from malloc's own counters on a side thread while
// the import runs, minus what was in use before: it must not grow with the package.

struct PackageFile {
    QTemporaryDir tmp;
    QString path;
};

PackageFile& packageOf(int attachmentMb)
{
    static std::map<int, std::unique_ptr<PackageFile>> cache;
    auto& slot = cache[attachmentMb];
    if (slot)
        return *slot;
    slot = std::make_unique<PackageFile>();
    slot->path = slot->tmp.filePath(QStringLiteral("bench.kxn"));
    int error = 0;
    zip_t* za = zip_open(QFile::encodeName(slot->path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    std::vector<QByteArray> keep; // libzip reads the buffers at close
    keep.reserve(2100);
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    auto add = [&](const QByteArray& name, QByteArray data, bool store) {
        keep.push_back(std::move(data));
        zip_source_t* src = zip_source_buffer(za, keep.back().constData(), zip_uint64_t(keep.back().size()), 0);
        const zip_int64_t index = zip_file_add(za, name.constData(), src, ZIP_FL_ENC_UTF_8);
        if (store)
            zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_STORE, 0);
    };
    for (int i = 0; i < 1000; ++i) {
        const std::string id = "n" + std::to_string(i);
        items.push_back({{"id", id}, {"title", "Note " + id}, {"created", 1}, {"updated", 1}});
        nlohmann::ordered_json note = {{"format", "duzovu.primary"}, {"schema_version", 2}, {"note_id", id},
                                       {"meta", {{"title", id}}}, {"doc", {{"root", {"b"}}, {"blocks", {{"b", {{"id", "b"}, {"text", std::string(2000, 'x')}}}}}}}};
        add(QByteArray::fromStdString("notes/" + id + ".json"), QByteArray::fromStdString(note.dump()), false);
        if (i < attachmentMb)
            add(QByteArray::fromStdString("notes/attachments/" + id + "/image.png"), VaultCrypto::randBytes(1024 * 1024), true);
    }
    add("index.partial.json", QByteArray::fromStdString(nlohmann::ordered_json({{"format_version", 3}, {"items", items}}).dump()), false);
    zip_close(za);
    return *slot;
}

struct HeapPeak {
    std::atomic<bool> stop{false};
    std::atomic<size_t> peak{0};
    std::thread sampler;
    size_t base = inUse();

    static size_t inUse()
    {
        const struct mallinfo2 m = mallinfo2();
        return m.uordblks + m.hblkhd;
    }
    HeapPeak()
    {
        sampler = std::thread([this] {
            while (!stop.load()) {
                const size_t now = inUse();
                if (now > peak.load())
                    peak.store(now);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    }
    double finishMb()
    {
        stop.store(true);
        sampler.join();
        return peak.load() > base ? double(peak.load() - base) / 1048576.0 : 0.0;
    }
};

void packageImportVault(benchmark::State& state)
{
    PackageFile& package = packageOf(int(state.range(0)));
    double peakMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto vault = std::make_unique<IndexFixtureBase>();
        state.ResumeTiming();
        HeapPeak heap;
        NotesPackageImportEngine engine(EncryptedRepoImportOps(vault->repo.get()));
        const NotesPackageImportResult result = QCoro::waitFor(engine.importPackageFile(package.path));
        peakMb = std::max(peakMb, heap.finishMb());
        benchmark::DoNotOptimize(result.importedCount);
        state.PauseTiming();
        vault.reset();
        state.ResumeTiming();
    }
    state.counters["peak_heap_MB"] = peakMb;
    state.SetBytesProcessed(state.iterations() * QFileInfo(package.path).size());
}

// The same archive extracted to plain files with libzip, no checks and no encryption.
void packageExtractBare(benchmark::State& state)
{
    PackageFile& package = packageOf(int(state.range(0)));
    double peakMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir out;
        state.ResumeTiming();
        HeapPeak heap;
        int error = 0;
        zip_t* za = zip_open(QFile::encodeName(package.path).constData(), ZIP_RDONLY, &error);
        const zip_int64_t n = zip_get_num_entries(za, 0);
        std::vector<char> buffer(64 * 1024);
        for (zip_int64_t i = 0; i < n; ++i) {
            const QString target = out.filePath(QString::number(i));
            QFile f(target);
            f.open(QIODevice::WriteOnly);
            zip_file_t* zf = zip_fopen_index(za, zip_uint64_t(i), 0);
            zip_int64_t got = 0;
            while ((got = zip_fread(zf, buffer.data(), buffer.size())) > 0)
                f.write(buffer.data(), got);
            zip_fclose(zf);
            f.flush();
            ::fsync(f.handle());
        }
        zip_discard(za);
        peakMb = std::max(peakMb, heap.finishMb());
    }
    state.counters["peak_heap_MB"] = peakMb;
    state.SetBytesProcessed(state.iterations() * QFileInfo(package.path).size());
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ms;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            ms[r.benchmark_name()] = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e3;
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

BENCHMARK(deriveVault)->Name("derive/vault_deriveMk")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(deriveBare)->Name("derive/bare_pbkdf2")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(envelopeVault)->Name("envelope/vault")->Arg(1024)->Arg(64 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(envelopeBare)->Name("envelope/bare")->Arg(1024)->Arg(64 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(indexSave)->Name("index/save_10000")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(indexLoad)->Name("index/load_10000")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(indexLookupEach)->Name("index/lookup_each_of_10000")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(notes1000Vault)->Name("notes/vault_write_read_1000x10KiB")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(notes1000Bare)->Name("notes/bare_write_read_1000x10KiB")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(note5MbVault)->Name("notes/vault_write_read_5MB")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(note5MbBare)->Name("notes/bare_write_read_5MB")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(attachment20MbVault)->Name("attachment/vault_20MB")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(packageImportVault)->Name("package/import_1000_notes_MB")->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(packageExtractBare)->Name("package/bare_extract_1000_notes_MB")->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(attachment20MbBare)->Name("attachment/bare_20MB")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const std::string& a, const std::string& b) {
        if (reporter.ms.count(a) && reporter.ms.count(b) && reporter.ms[b] > 0)
            std::printf("%-34s %.2fx\n", (a + " / bare").c_str(), reporter.ms[a] / reporter.ms[b]);
    };
    std::printf("\nRatios (ours / bare, same run):\n");
    ratio("derive/vault_deriveMk/iterations:5/real_time", "derive/bare_pbkdf2/iterations:5/real_time");
    for (const char* size : {"1024", "65536", "1048576"})
        ratio(std::string("envelope/vault/") + size, std::string("envelope/bare/") + size);
    ratio("notes/vault_write_read_1000x10KiB/iterations:3/real_time", "notes/bare_write_read_1000x10KiB/iterations:3/real_time");
    ratio("notes/vault_write_read_5MB/iterations:5/real_time", "notes/bare_write_read_5MB/iterations:5/real_time");
    ratio("attachment/vault_20MB/0/iterations:5/real_time", "attachment/bare_20MB/0/iterations:5/real_time");
    ratio("attachment/vault_20MB/1/iterations:5/real_time", "attachment/bare_20MB/1/iterations:5/real_time");
    ratio("package/import_1000_notes_MB/100/iterations:2/real_time", "package/bare_extract_1000_notes_MB/100/iterations:2/real_time");
    for (const char* name : {"index/save_10000/iterations:10/real_time", "index/load_10000/iterations:10/real_time"})
        if (reporter.ms.count(name))
            std::printf("%-34s %.1f ms (goal < 100 ms)\n", name, reporter.ms[name]);
    benchmark::Shutdown();
    return 0;
}
