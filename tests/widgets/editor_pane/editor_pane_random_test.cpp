#include "pane_fixture.h"

#include <QRandomGenerator>

using namespace zn;
using namespace zn::test;

namespace {

// A word of letters only (the typing helper types letters and spaces).
QString wordFor(const QString& prefix, int n)
{
    QString w = prefix;
    do {
        w += QChar(u'a' + n % 26);
        n /= 26;
    } while (n > 0);
    return w + QStringLiteral("q");
}

} // namespace

class EditorPaneRandom : public PaneFixture {};

// Typing, note switches, versions replaced from outside (as sync does) and flushes, across
// three notes: every word typed into a note ends in that note or in a conflict copy, and
// never in another note.
TEST_F(EditorPaneRandom, EveryTypedWordEndsInItsNoteOrAConflictCopy)
{
    for (const quint32 seed : {3u, 11u, 2024u}) {
        SCOPED_TRACE(seed);
        QRandomGenerator rng(seed);
        conflictCopies.clear();
        const QStringList ids = {storedNote({QStringLiteral("Start of one")}), storedNote({QStringLiteral("Start of two")}),
                                 storedNote({QStringLiteral("Start of three")})};
        std::vector<std::shared_ptr<NoteEntry>> entries;
        for (const QString& id : ids)
            entries.push_back(entryOf(id));
        QHash<QString, QStringList> typed;
        int open = 0, words = 0, remotes = 0;
        QStringList trail; // what happened, shown when a word is lost
        PaneFixture::open(entries[0]);

        for (int step = 0; step < 30; ++step) {
            const int action = int(rng.bounded(100));
            if (action < 45) {
                const QString w = wordFor(QStringLiteral("w"), words++);
                typeParagraph(w);
                typed[ids[open]] << w;
                trail << QStringLiteral("type %1 into %2").arg(w).arg(open);
            } else if (action < 62) {
                const qint64 ms = rng.bounded(1500);
                tick(ms);
                trail << QStringLiteral("wait %1").arg(ms);
            } else if (action < 77) {
                open = (open + 1 + int(rng.bounded(2))) % 3;
                switchTo(entries[size_t(open)]);
                trail << QStringLiteral("switch to %1").arg(open);
            } else if (action < 90) {
                // Another device's version: what is stored plus a paragraph of its own.
                const int target = int(rng.bounded(3));
                const QString id = ids[target];
                ojson next = must(noteStore->readPrimaryJson(id, std::nullopt)).value_or(primaryOf(id, {}));
                const std::string rid = "r" + std::to_string(remotes);
                next["doc"]["root"].push_back(rid);
                next["doc"]["blocks"][rid] = {{"id", rid},
                                              {"type", "paragraph"},
                                              {"content", {{"text", wordFor(QStringLiteral("r"), remotes).toStdString()}}}};
                ++remotes;
                const QByteArray previous = fileBytes(at(QStringLiteral("notes/") + id + QStringLiteral(".json.enc")));
                must(repo->writePrimaryJson(id, next));
                runTask(notes->handleExternalNoteSwap(id, previous)); // what sync reports after a swap
                trail << QStringLiteral("replace %1 from outside").arg(target);
                if (target == open) {
                    runTask(pane->reloadFromPrimaryJson());
                    waitForEditor();
                }
            } else {
                runTask(pane->flushSaveChainAsync());
                trail << QStringLiteral("flush");
            }
        }
        runTask(pane->flushSaveChainAsync());
        window.reset();
        tick(5000);
        runTask(notes->flushAllPrimaryJsonBarrier());
        settle();

        QStringList copies;
        for (const auto& c : conflictCopies)
            copies << textOfDoc(c.contains("doc") ? c["doc"] : c);
        const QString kept = copies.join(QLatin1Char('\n'));
        for (int n = 0; n < 3; ++n) {
            const QString stored = storedText(ids[n]);
            for (const QString& w : typed.value(ids[n]))
                EXPECT_TRUE(stored.contains(w) || kept.contains(w))
                    << w.toStdString() << " lost from note " << n << ": " << stored.toStdString() << "\n"
                    << trail.join(QStringLiteral(", ")).toStdString();
            for (int other = 0; other < 3; ++other) {
                if (other == n)
                    continue;
                for (const QString& w : typed.value(ids[other])) {
                    EXPECT_FALSE(stored.split(QLatin1Char('\n')).contains(w))
                        << w.toStdString() << " of note " << other << " written into note " << n;
                }
            }
        }
    }
}
