// The vault's tags at scale, each figure next to a bare baseline measured in the same run:
//   tree/*       the sidebar's tag tree of 5,000 tags (goal: under 10 ms) vs one walk that
//                collects every tag's children from a plain hash of child lists
//   inference/*  counting and inferring over 10,000 notes × 5 tags, as run on the worker
//                (goal: under 1 s) vs counting the same tags and pairs into a bare hash
//   rename/*     one tag renamed in 10,000 notes of an encrypted vault index, written back
//                (goal: one rename, however many notes) vs replacing the name in 10,000
//                lists and encrypting an index text of the same size once
#include "core/in_memory_credential_store.h"
#include "services/tags/tag_graph.h"
#include "services/tags/tag_note_rewriter.h"
#include "services/tags/tag_tree_builder.h"
#include "services/vault/encrypted_repo.h"
#include "services/vault/file_service.h"
#include "services/vault/vault_crypto.h"
#include "services/vault/vault_keychain.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QCoro/QCoroTask>
#include <benchmark/benchmark.h>

using namespace zn;

namespace {

constexpr int kBenchTags = 5000;
constexpr int kBenchNotes = 10000;

// 5,000 tags: 50 roots, each with 10 children, each with 9 grandchildren.
const TagGraph& benchTagGraph()
{
    static const TagGraph graph = [] {
        TagGraph g;
        int made = 0;
        for (int r = 0; r < 50 && made < kBenchTags; ++r) {
            const QString root = QStringLiteral("root%1").arg(r);
            g.addTag(TagNode{root, root});
            ++made;
            for (int c = 0; c < 10 && made < kBenchTags; ++c) {
                const QString child = QStringLiteral("%1-c%2").arg(root).arg(c);
                g.addTag(TagNode{child, child, {root}});
                ++made;
                for (int k = 0; k < 9 && made < kBenchTags; ++k) {
                    const QString leaf = QStringLiteral("%1-l%2").arg(child).arg(k);
                    g.addTag(TagNode{leaf, leaf, {child}});
                    ++made;
                }
            }
        }
        return g;
    }();
    return graph;
}

QList<TagTreeNote> benchTreeNotes()
{
    QList<TagTreeNote> notes;
    const QStringList ids = benchTagGraph().tagIds();
    for (int i = 0; i < 2000; ++i)
        notes.append({QString::number(i), QStringLiteral("Note %1").arg(i), {ids[(i * 7) % ids.size()]}, i});
    return notes;
}

void treeBuild(benchmark::State& state)
{
    TagTreeBuilder::Input in;
    TagGraph graph = benchTagGraph();
    in.graph = &graph;
    in.notes = benchTreeNotes();
    for (const QString& id : graph.tagIds())
        in.expanded.insert(QStringLiteral("taggraph:") + id, true); // every row shown
    for (auto _ : state) {
        graph.addTag(TagNode{QStringLiteral("x"), QStringLiteral("x")}); // a change: the index is rebuilt
        const auto out = TagTreeBuilder::build(in);
        benchmark::DoNotOptimize(out.rows.size());
        graph.removeTag(QStringLiteral("x"));
    }
}

void treeBare(benchmark::State& state)
{
    QList<TagNode> nodes = benchTagGraph().nodes();
    for (auto _ : state) {
        QHash<QString, QStringList> children;
        for (const TagNode& n : nodes)
            children[n.parents.value(0)].append(n.tagId);
        qsizetype total = 0;
        QStringList stack = children.value(QString());
        while (!stack.isEmpty()) {
            const QString id = stack.takeLast();
            ++total;
            stack.append(children.value(id));
        }
        benchmark::DoNotOptimize(total);
    }
}

QList<QPair<QString, QStringList>> benchNoteTags()
{
    static const QList<QPair<QString, QStringList>> notes = [] {
        QRandomGenerator rng(7);
        const QStringList ids = benchTagGraph().tagIds();
        QList<QPair<QString, QStringList>> out;
        for (int i = 0; i < kBenchNotes; ++i) {
            // Five tags, drawn from a few hundred popular ones so pairs recur.
            QStringList tags;
            while (tags.size() < 5) {
                const QString t = ids[int(rng.bounded(400)) * 7 % ids.size()];
                if (!tags.contains(t))
                    tags.append(t);
            }
            out.append({QString::number(i), tags});
        }
        return out;
    }();
    return notes;
}

void inference(benchmark::State& state)
{
    const auto notes = benchNoteTags();
    for (auto _ : state) {
        TagGraph graph = benchTagGraph();
        graph.rebuildCounts(notes);
        graph.recomputeInference(1000);
        benchmark::DoNotOptimize(graph.pendingInferredCount());
    }
}

void inferenceBare(benchmark::State& state)
{
    const auto notes = benchNoteTags();
    for (auto _ : state) {
        QHash<QString, qint64> counts;
        QHash<QString, qint64> pairs;
        for (const auto& [id, tags] : notes) {
            QStringList sorted = tags;
            std::sort(sorted.begin(), sorted.end());
            for (qsizetype i = 0; i < sorted.size(); ++i) {
                ++counts[sorted[i]];
                for (qsizetype j = i + 1; j < sorted.size(); ++j)
                    ++pairs[sorted[i] + QStringLiteral("::") + sorted[j]];
            }
        }
        benchmark::DoNotOptimize(pairs.size());
    }
}

QCoro::Task<std::optional<QString>> tagBenchPassword(QString) { co_return QStringLiteral("bench"); }

struct TagBenchVault {
    QTemporaryDir dir;
    InMemoryCredentialStore store;
    VaultKeychain keychain{&store};
    FileService files;
    std::unique_ptr<EncryptedRepo> repo;

    TagBenchVault()
    {
        const QString root = dir.path() + QStringLiteral("/vault");
        QDir().mkpath(root);
        MkKdfParams p = MkKdfParams::newDefault();
        p.iter = VaultCrypto::kMinIterations;
        QFile f(root + QStringLiteral("/mk.json"));
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray::fromStdString(p.toJson().dump()));
        f.close();
        EncryptedRepo::Options options;
        options.keychain = &keychain;
        options.registerAsGlobalNow = false;
        FileService* fs = &files;
        repo = std::make_unique<EncryptedRepo>(tagBenchPassword,
                                               [fs](QString path, QString text) { return fs->writeAtomic(path, text); },
                                               options);
        QCoro::waitFor(repo->init(root));
        for (int i = 0; i < kBenchNotes; ++i) {
            IndexRecord r;
            r.id = QStringLiteral("note-%1").arg(i);
            r.title = QStringLiteral("Note %1").arg(i);
            r.tags = {QStringLiteral("alpha"), QStringLiteral("t%1").arg(i % 97)};
            r.createdMs = r.updatedMs = 1'760'000'000'000LL + i;
            repo->insertIndexRecord(r);
        }
        QCoro::waitFor(repo->saveIndexPublic());
    }
};

void renameInNotes(benchmark::State& state)
{
    TagBenchVault vault;
    bool flip = false;
    for (auto _ : state) {
        const QString from = flip ? QStringLiteral("beta") : QStringLiteral("alpha");
        const QString to = flip ? QStringLiteral("alpha") : QStringLiteral("beta");
        flip = !flip;
        const int changed = QCoro::waitFor(renameTagInNotes(vault.repo.get(), from, to));
        if (changed != kBenchNotes)
            state.SkipWithError("not every note was renamed");
    }
}

void renameBare(benchmark::State& state)
{
    TagBenchVault vault;
    QList<QStringList> lists;
    std::string indexText;
    for (const auto& r : QCoro::waitFor(vault.repo->list())) {
        lists.append(r->tags);
        r->appendJsonText(indexText);
    }
    const SecretKey key = vault.repo->masterKey();
    for (auto _ : state) {
        for (QStringList& l : lists)
            l.replaceInStrings(QStringLiteral("alpha"), QStringLiteral("beta"));
        benchmark::DoNotOptimize(VaultCrypto::encryptTextWithDek(key, QString::fromStdString(indexText)));
    }
}

} // namespace

BENCHMARK(treeBuild)->Name("tree/tags_5000")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(treeBare)->Name("tree/bare_children_walk_5000")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(inference)->Name("inference/notes_10000x5")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(inferenceBare)->Name("inference/bare_counts_10000x5")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(renameInNotes)->Name("rename/notes_10000")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(renameBare)->Name("rename/bare_replace_encrypt_10000")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
