#include "editor_test_support.h"

#include "core/editor/text_style_attributions.h"

#include <gtest/gtest.h>

#include <random>

using namespace zn;
using namespace zn::test;

namespace {

// A plain model of the document to check the editor against: per node its text and
// which characters are bold.
struct RefNode {
    QString id;
    bool isText = true;
    QString text;
    QVector<bool> bold;
};

class RandomEditRun {
public:
    explicit RandomEditRun(unsigned seed) : _rng(seed), _editor(_doc, _composer)
    {
        for (int i = 0; i < 4; ++i)
            addInitial(QStringLiteral("p%1").arg(i), QStringLiteral("text %1").arg(i));
        _doc.addListener([this](const DocumentChangeLog& log) {
            ++_docNotifications;
            EXPECT_FALSE(log.isEmpty());
        });
    }

    void run(int steps)
    {
        for (_step = 0; _step < steps; ++_step) {
            randomSelection();
            const int before = _docNotifications;
            const int op = pick(0, 10);
            switch (op) {
            case 0: case 1: case 2: insertText(); break;
            case 3: deleteContent(); break;
            case 4: toggleBold(); break;
            case 5: addColour(); break;
            case 6: insertNode(); break;
            case 7: deleteNode(); break;
            case 8: moveNode(); break;
            case 9: splitNode(); break;
            case 10: replaceKind(); break;
            }
            EXPECT_LE(_docNotifications - before, 1) << where();
            checkInvariants(op);
            if (::testing::Test::HasFailure())
                return;
        }
    }

private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(_rng); }
    std::string where() const { return "step " + std::to_string(_step); }
    AttributionPtr bold() const { return NamedAttribution::get(QStringLiteral("bold")); }

    void addInitial(const QString& id, const QString& text)
    {
        _doc.add(paragraph(id, text));
        _ref.push_back({id, true, text, QVector<bool>(text.size(), false)});
    }

    int refIndex(const QString& id) const
    {
        for (int i = 0; i < int(_ref.size()); ++i)
            if (_ref[i].id == id)
                return i;
        return -1;
    }

    std::vector<int> textIndices() const
    {
        std::vector<int> out;
        for (int i = 0; i < int(_ref.size()); ++i)
            if (_ref[i].isText)
                out.push_back(i);
        return out;
    }

    int randomTextIndex()
    {
        const auto t = textIndices();
        return t.empty() ? -1 : t[size_t(pick(0, int(t.size()) - 1))];
    }

    void randomSelection()
    {
        if (_ref.empty() || pick(0, 4) == 0) {
            _composer.clearSelection();
            return;
        }
        auto randomPos = [&]() {
            const auto& r = _ref[size_t(pick(0, int(_ref.size()) - 1))];
            if (!r.isText)
                return pick(0, 1) ? DocumentPosition::upstream(r.id) : DocumentPosition::downstream(r.id);
            return DocumentPosition::text(r.id, pick(0, int(r.text.size())),
                                          pick(0, 1) ? TextAffinity::upstream : TextAffinity::downstream);
        };
        _composer.setSelectionWithReason(DocumentSelection{randomPos(), randomPos()});
    }

    void insertText()
    {
        const int i = randomTextIndex();
        if (i < 0)
            return;
        static const QStringList pool = {QStringLiteral("a"), QStringLiteral("xy"), QString::fromUtf8("\xF0\x9F\x98\x80"),
                                         QStringLiteral("\n"), QStringLiteral("中文")};
        auto& r = _ref[size_t(i)];
        const QString text = pool[pick(0, int(pool.size()) - 1)];
        const bool isBold = pick(0, 1);
        int at = pick(0, int(r.text.size()));
        if (pick(0, 5) == 0) {
            // An inline placeholder, as an inline formula is inserted.
            AttributedText formula(QString(), {}, {{0, std::make_shared<InlineMathPlaceholder>(QStringLiteral("x"))}});
            if (isBold)
                formula.addAttribution(bold(), 0, 0);
            ASSERT_TRUE(_editor.execute(makeRequest<InsertAttributedTextRequest>(DocumentPosition::text(r.id, at), formula)));
            at = snapToCodePoint(r.text, at, true);
            r.text.insert(at, AttributedText::kPlaceholderChar);
            r.bold.insert(at, isBold);
            return;
        }
        ASSERT_TRUE(_editor.execute(makeRequest<InsertTextRequest>(
            DocumentPosition::text(r.id, at), text, isBold ? AttributionSet{bold()} : AttributionSet{})));
        at = snapToCodePoint(r.text, at, true);
        r.text.insert(at, text);
        r.bold.insert(at, int(text.size()), isBold);
    }

    void deleteContent()
    {
        const auto texts = textIndices();
        if (texts.empty())
            return;
        int ia = texts[size_t(pick(0, int(texts.size()) - 1))];
        int ib = pick(0, 2) ? ia : texts[size_t(pick(0, int(texts.size()) - 1))];
        if (ib < ia)
            std::swap(ia, ib);
        auto& a = _ref[size_t(ia)];
        auto& b = _ref[size_t(ib)];
        int sa = pick(0, int(a.text.size()));
        int sb = pick(0, int(b.text.size()));
        if (ia == ib && sb < sa)
            std::swap(sa, sb);
        const DocumentRange range{DocumentPosition::text(a.id, sa), DocumentPosition::text(b.id, sb)};
        ASSERT_TRUE(_editor.execute(makeRequest<DeleteContentRequest>(range)));
        if (ia == ib) {
            const int s = snapToCodePoint(a.text, sa, false);
            const int e = snapToCodePoint(a.text, sb, true);
            a.text.remove(s, e - s);
            a.bold.remove(s, e - s);
            EXPECT_EQ(_composer.selection(), caret(a.id, s)) << where();
            return;
        }
        const int s = snapToCodePoint(a.text, sa, false);
        a.text.truncate(s);
        a.bold.resize(s);
        const int e = snapToCodePoint(b.text, sb, true);
        a.text += b.text.mid(e);
        a.bold += b.bold.mid(e);
        _ref.erase(_ref.begin() + ia + 1, _ref.begin() + ib + 1);
    }

    void toggleBold()
    {
        const int i = randomTextIndex();
        if (i < 0)
            return;
        auto& r = _ref[size_t(i)];
        int s = pick(0, int(r.text.size()));
        int e = pick(0, int(r.text.size()));
        if (e < s)
            std::swap(s, e);
        ASSERT_TRUE(_editor.execute(makeRequest<ToggleTextAttributionsRequest>(
            DocumentRange{DocumentPosition::text(r.id, s), DocumentPosition::text(r.id, e)}, AttributionSet{bold()})));
        if (s == e)
            return;
        bool all = true;
        for (int k = s; k < e; ++k)
            all = all && r.bold[k];
        for (int k = s; k < e; ++k)
            r.bold[k] = !all;
    }

    void addColour()
    {
        const int i = randomTextIndex();
        if (i < 0)
            return;
        const auto& r = _ref[size_t(i)];
        int s = pick(0, int(r.text.size()));
        int e = pick(0, int(r.text.size()));
        if (e < s)
            std::swap(s, e);
        auto colour = std::make_shared<KxTextColorAttribution>(pick(0, 1) ? QStringLiteral("#F44336") : QStringLiteral("#2196F3"));
        const MutableDocument before = _doc;
        const auto selectionBefore = _composer.selection();
        const bool ok = _editor.execute(makeRequest<AddTextAttributionsRequest>(
            DocumentRange{DocumentPosition::text(r.id, s), DocumentPosition::text(r.id, e)}, AttributionSet{colour},
            /*overwrite=*/pick(0, 1) == 1));
        if (!ok) { // a conflicting colour: the batch is undone whole
            EXPECT_TRUE(_doc.hasEquivalentContent(before)) << where();
            EXPECT_EQ(_composer.selection(), selectionBefore) << where();
        }
    }

    void insertNode()
    {
        const int at = pick(0, int(_ref.size()));
        const QString id = QStringLiteral("n%1").arg(_nextId++);
        if (pick(0, 3) == 0) {
            ASSERT_TRUE(_editor.execute(makeRequest<InsertNodeAtIndexRequest>(at, std::make_shared<HorizontalRuleNode>(id))));
            _ref.insert(_ref.begin() + at, RefNode{id, false, {}, {}});
        } else {
            ASSERT_TRUE(_editor.execute(makeRequest<InsertNodeAtIndexRequest>(at, paragraph(id, QStringLiteral("new")))));
            _ref.insert(_ref.begin() + at, RefNode{id, true, QStringLiteral("new"), QVector<bool>(3, false)});
        }
    }

    void deleteNode()
    {
        if (_ref.size() <= 1)
            return;
        const int i = pick(0, int(_ref.size()) - 1);
        ASSERT_TRUE(_editor.execute(makeRequest<DeleteNodeRequest>(_ref[size_t(i)].id)));
        _ref.erase(_ref.begin() + i);
    }

    void moveNode()
    {
        if (_ref.empty())
            return;
        const int from = pick(0, int(_ref.size()) - 1);
        const int to = pick(0, int(_ref.size()) - 1);
        ASSERT_TRUE(_editor.execute(makeRequest<MoveNodeRequest>(_ref[size_t(from)].id, to)));
        RefNode n = _ref[size_t(from)];
        _ref.erase(_ref.begin() + from);
        _ref.insert(_ref.begin() + to, n);
    }

    void splitNode()
    {
        const int i = randomTextIndex();
        if (i < 0)
            return;
        auto& r = _ref[size_t(i)];
        int at = pick(0, int(r.text.size()));
        const QString id = QStringLiteral("n%1").arg(_nextId++);
        ASSERT_TRUE(_editor.execute(makeRequest<SplitParagraphRequest>(r.id, at, id)));
        at = snapToCodePoint(r.text, at, true);
        RefNode tail{id, true, r.text.mid(at), r.bold.mid(at)};
        r.text.truncate(at);
        r.bold.resize(at);
        _ref.insert(_ref.begin() + i + 1, tail);
        EXPECT_EQ(_composer.selection(), caret(id, 0)) << where();
    }

    void replaceKind()
    {
        const int i = randomTextIndex();
        if (i < 0)
            return;
        const auto& r = _ref[size_t(i)];
        auto node = _doc.nodeAs<TextNode>(r.id);
        NodePtr replacement;
        switch (pick(0, 2)) {
        case 0: replacement = std::make_shared<TaskNode>(r.id, node->text(), pick(0, 1) == 1); break;
        case 1: replacement = ListItemNode::ordered(r.id, node->text(), pick(0, 3)); break;
        default: replacement = std::make_shared<ParagraphNode>(r.id, node->text()); break;
        }
        ASSERT_TRUE(_editor.execute(makeRequest<ReplaceNodeRequest>(r.id, replacement)));
    }

    void checkInvariants(int op)
    {
        QString why;
        ASSERT_TRUE(_doc.checkInvariants(&why)) << where() << " op " << op << ": " << why.toStdString();
        ASSERT_EQ(_doc.nodeCount(), int(_ref.size())) << where() << " op " << op;
        for (int i = 0; i < int(_ref.size()); ++i) {
            const auto& r = _ref[size_t(i)];
            const auto& node = _doc.nodeAt(i);
            ASSERT_EQ(node->id(), r.id) << where() << " op " << op;
            if (!r.isText)
                continue;
            const auto* t = dynamic_cast<const TextNode*>(node.get());
            ASSERT_TRUE(t) << where();
            ASSERT_EQ(t->text().toPlainText(), r.text) << where() << " op " << op << " node " << r.id.toStdString();
            for (int k = 0; k < r.text.size(); ++k)
                ASSERT_EQ(t->text().hasAttributionAt(k, bold()), r.bold[k])
                    << where() << " op " << op << " node " << r.id.toStdString() << " offset " << k;
            for (const auto& [offset, placeholder] : t->text().placeholders())
                ASSERT_EQ(r.text.at(offset), AttributedText::kPlaceholderChar) << where();
        }
        if (const auto& sel = _composer.selection()) {
            for (const auto* p : {&sel->base, &sel->extent}) {
                auto node = _doc.nodeById(p->nodeId);
                ASSERT_TRUE(node) << where() << " op " << op << " selection in missing node " << toString(*p).toStdString();
                ASSERT_TRUE(node->containsPosition(p->nodePosition))
                    << where() << " op " << op << " position outside node " << toString(*p).toStdString();
            }
        }
    }

    std::mt19937 _rng;
    MutableDocument _doc;
    DocumentComposer _composer;
    Editor _editor;
    std::vector<RefNode> _ref;
    int _nextId = 0;
    int _step = 0;
    int _docNotifications = 0;
};

} // namespace

TEST(EditorRandomEdits, InvariantsHoldAfterEveryStep)
{
    for (unsigned seed : {1u, 42u, 20240601u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RandomEditRun run(seed);
        run.run(1500);
        if (HasFailure())
            return;
    }
}
