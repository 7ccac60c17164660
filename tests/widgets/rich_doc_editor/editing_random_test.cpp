#include "editing_fixture.h"

#include <QInputMethodEvent>

#include <random>

using namespace zn;
using namespace zn::test;

namespace {

// Every character the user could read, in document order.
QString signature(const MutableDocument& doc)
{
    QString out;
    for (const auto& n : doc.nodes())
        if (auto t = std::dynamic_pointer_cast<const TextNode>(n))
            for (QChar c : t->text().toPlainText())
                if (!c.isSpace() && c != QChar(0x200B))
                    out += c;
    return out;
}

bool isSubsequence(const QString& part, const QString& whole)
{
    int j = 0;
    for (int i = 0; i < whole.size() && j < part.size(); ++i)
        if (whole.at(i) == part.at(j))
            ++j;
    return j == part.size();
}

void randomSelection(EditingSession& s, std::mt19937& rng)
{
    const int n = s.doc.nodeCount();
    auto pos = [&] {
        const auto node = s.doc.nodeAt(int(rng() % n));
        if (auto t = std::dynamic_pointer_cast<const TextNode>(node))
            return DocumentPosition::text(node->id(), int(rng() % (t->text().length() + 1)));
        return DocumentPosition{node->id(), node->endPosition()};
    };
    const DocumentPosition a = pos();
    const DocumentPosition b = rng() % 3 == 0 ? a : pos();
    s.editor.execute(std::make_shared<ChangeSelectionRequest>(DocumentSelection{a, b}));
}

} // namespace

TEST(EditingRandom, KeysInputMethodAndFormattingKeepTheDocumentValidAndTextKept)
{
    for (const unsigned seed : {7u, 2026u, 99u, 4242u}) {
        EditingSession s({para("a", "alpha beta"), heading("h", "Heading", 2), bullet("l", "item", 1),
                          task("t", "todo"), quote("q", "quoted"), code("c", "x = 1\ny = 2"), para("z", "omega")});
        std::mt19937 rng(seed);
        s.setCaret("a", 3);
        for (int step = 0; step < 500; ++step) {
            const QString before = signature(s.doc);
            const auto sel = s.composer.selection();
            const bool expanded = sel && !sel->isCollapsed();
            bool deletes = false;
            const int op = int(rng() % 16);
            switch (op) {
            case 0:
                randomSelection(s, rng);
                break;
            case 1:
                s.key(Qt::Key_Return, Qt::NoModifier, "\r");
                deletes = expanded;
                break;
            case 2:
                s.key(Qt::Key_Backspace);
                deletes = true;
                break;
            case 3:
                s.key(Qt::Key_Delete);
                deletes = true;
                break;
            case 4:
                s.key(Qt::Key_Tab, Qt::NoModifier, "\t");
                break;
            case 5:
                s.key(Qt::Key_Backtab, Qt::ShiftModifier);
                break;
            case 6: {
                const QChar c = QChar(u'a' + char16_t(rng() % 26));
                s.key(Qt::Key(Qt::Key_A + (c.unicode() - u'a')), Qt::NoModifier, QString(c));
                deletes = expanded;
                break;
            }
            case 7: {
                static const Qt::Key moves[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End};
                s.key(moves[rng() % 6], rng() % 2 ? Qt::ShiftModifier : Qt::NoModifier);
                break;
            }
            case 8: {
                QList<QInputMethodEvent::Attribute> attrs{QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, 2, 1)};
                QInputMethodEvent pre(QStringLiteral("zh"), attrs);
                QApplication::sendEvent(s.view.get(), &pre);
                QInputMethodEvent commit;
                commit.setCommitString(QStringLiteral("中文"));
                QApplication::sendEvent(s.view.get(), &commit);
                deletes = expanded;
                break;
            }
            case 9: {
                TextEditingDelta broken;
                broken.kind = TextEditingDelta::Kind::insertion;
                broken.start = broken.end = 100000;
                broken.text = QStringLiteral("!");
                s.view->applyImeDeltas({broken});
                EXPECT_EQ(signature(s.doc).toStdString(), before.toStdString()) << "a broken batch changed the text";
                break;
            }
            case 10:
                s.ops().toggleInlineAttribution(NamedAttribution::get(rng() % 2 ? "bold" : "italics"));
                break;
            case 11:
                switch (rng() % 4) {
                case 0:
                    s.ops().toggleTaskNode();
                    break;
                case 1:
                    s.ops().toggleUnorderedListNode();
                    break;
                case 2:
                    s.ops().toggleBlockquoteNode();
                    break;
                default:
                    s.ops().safeHeading(int(rng() % 4));
                }
                break;
            case 12:
                s.ops().toggleCodeBlockNode();
                break;
            case 13:
                s.ops().clearInlineFormatting();
                break;
            case 14:
                s.ops().toggleHighlightLastUsed();
                break;
            default:
                s.key(Qt::Key_Return, Qt::ControlModifier, "\r");
                break;
            }
            if (step % 10 == 0)
                s.settle();
            QString why;
            ASSERT_TRUE(s.doc.checkInvariants(&why)) << "seed " << seed << " step " << step << ": " << why.toStdString();
            ASSERT_TRUE(s.view->checkInvariants(&why)) << "seed " << seed << " step " << step << ": " << why.toStdString();
            if (!deletes) {
                ASSERT_TRUE(isSubsequence(before, signature(s.doc)))
                    << "seed " << seed << " step " << step << " op " << op << ": text lost\nbefore: "
                    << before.toStdString() << "\nafter:  " << signature(s.doc).toStdString();
            }
        }
        s.settle();
    }
}
