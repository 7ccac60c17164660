#include "editor_test_support.h"

#include <gtest/gtest.h>

using namespace zn;
using namespace zn::test;

namespace {

struct EditorSession {
    MutableDocument doc;
    DocumentComposer composer;
    Editor editor;
    explicit EditorSession(std::vector<NodePtr> nodes) : doc(nodes), editor(doc, composer) {}
};

} // namespace

TEST(Editor, OneBatchIsOneTransactionWithOneChangeLog)
{
    EditorSession s({paragraph("a", "hello"), paragraph("b", "world")});
    std::vector<DocumentChangeLog> docLogs;
    std::vector<std::vector<EditEvent>> editLogs;
    s.doc.addListener([&](const DocumentChangeLog& l) { docLogs.push_back(l); });
    s.editor.addListener([&](const std::vector<EditEvent>& e) { editLogs.push_back(e); });

    ASSERT_TRUE(s.editor.execute({
        makeRequest<InsertTextRequest>(DocumentPosition::text("a", 5), QStringLiteral(","), AttributionSet{}),
        makeRequest<InsertNodeAfterNodeRequest>(QStringLiteral("b"), paragraph("c", "")),
        makeRequest<ChangeSelectionRequest>(caret("c", 0)),
    }));
    ASSERT_EQ(docLogs.size(), 1u);
    ASSERT_EQ(docLogs[0].changes.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<TextInsertionEvent>(docLogs[0].changes[0]));
    EXPECT_EQ(std::get<NodeInsertedEvent>(docLogs[0].changes[1]).index, 2);
    ASSERT_EQ(editLogs.size(), 1u);
    ASSERT_EQ(editLogs[0].size(), 3u);
    EXPECT_TRUE(std::holds_alternative<SelectionChangeEvent>(editLogs[0][2]));
    EXPECT_EQ(textOf(s.doc, "a"), QStringLiteral("hello,"));

    // An explicit transaction spans several batches and reports once.
    s.editor.startTransaction();
    s.editor.execute(makeRequest<DeleteNodeRequest>(QStringLiteral("c")));
    s.editor.execute(makeRequest<MoveNodeRequest>(QStringLiteral("b"), 0));
    EXPECT_EQ(docLogs.size(), 1u);
    s.editor.endTransaction();
    ASSERT_EQ(docLogs.size(), 2u);
    EXPECT_EQ(docLogs[1].changes.size(), 2u);
}

TEST(Editor, ListenersAreToldInOrderAfterTheWholeTransaction)
{
    EditorSession s({paragraph("a", "abc")});
    s.composer.setSelectionWithReason(caret("a", 3));
    QStringList order;
    s.composer.addSelectionListener([&] {
        order << "sel1:" + QString::number(s.composer.selection()->extent.textOffset()) + ":" + textOf(s.doc, "a");
    });
    s.doc.addListener([&](const DocumentChangeLog&) { order << "doc1"; });
    s.composer.addSelectionListener([&] { order << "sel2"; });
    s.doc.addListener([&](const DocumentChangeLog&) { order << "doc2"; });
    s.editor.addListener([&](const std::vector<EditEvent>&) { order << "edit"; });

    s.editor.execute({makeRequest<InsertTextRequest>(DocumentPosition::text("a", 3), QStringLiteral("d"), AttributionSet{}),
                      makeRequest<InsertTextRequest>(DocumentPosition::text("a", 4), QStringLiteral("e"), AttributionSet{})});
    // The caret followed both insertions, and the selection listeners ran once, after
    // the document listeners, seeing the final text.
    EXPECT_EQ(order, (QStringList{"doc1", "doc2", "sel1:5:abcde", "sel2", "edit"}));

    order.clear();
    s.editor.execute(makeRequest<ChangeSelectionRequest>(caret("a", 5))); // equal: nobody told
    EXPECT_EQ(order, QStringList{});
}

TEST(Editor, SelectionFollowsNodeChanges)
{
    struct Case {
        const char* name;
        std::function<EditRequestPtr()> request;
        std::optional<DocumentSelection> before;
        std::optional<DocumentSelection> after;
    };
    const std::vector<Case> cases = {
        {"delete holds caret -> end of previous", [] { return makeRequest<DeleteNodeRequest>(QStringLiteral("b")); },
         caret("b", 1), caret("a", 3)},
        {"delete first -> start of next", [] { return makeRequest<DeleteNodeRequest>(QStringLiteral("a")); },
         caret("a", 2), caret("b", 0)},
        {"replace with shorter text clamps", [] {
             return makeRequest<ReplaceNodeRequest>(QStringLiteral("b"), paragraph("b", "x"));
         }, caret("b", 3), caret("b", 1)},
        {"replace with new id follows it", [] {
             return makeRequest<ReplaceNodeRequest>(QStringLiteral("b"), paragraph("n", "bbbb"));
         }, caret("b", 2), caret("n", 2)},
        {"replace text by image becomes an edge", [] {
             return makeRequest<ReplaceNodeRequest>(QStringLiteral("b"), std::make_shared<ImageNode>("b", "u"));
         }, caret("b", 2), DocumentSelection::collapsed(DocumentPosition::downstream("b"))},
        {"move keeps the caret", [] { return makeRequest<MoveNodeRequest>(QStringLiteral("b"), 0); },
         caret("b", 2), caret("b", 2)},
        {"insert keeps the caret", [] { return makeRequest<InsertNodeAtIndexRequest>(0, paragraph("z", "")); },
         caret("c", 1), caret("c", 1)},
        {"expanded: removed base collapses onto extent", [] { return makeRequest<DeleteNodeRequest>(QStringLiteral("c")); },
         DocumentSelection{DocumentPosition::text("a", 1), DocumentPosition::text("c", 1)},
         DocumentSelection{DocumentPosition::text("a", 1), DocumentPosition::text("b", 3)}},
    };
    for (const auto& c : cases) {
        EditorSession s({paragraph("a", "aaa"), paragraph("b", "bbb"), paragraph("c", "ccc")});
        s.composer.setSelectionWithReason(c.before);
        ASSERT_TRUE(s.editor.execute(c.request())) << c.name;
        EXPECT_EQ(s.composer.selection(), c.after) << c.name << ": " << toString(*s.composer.selection()).toStdString();
    }

    EditorSession last({paragraph("a", "aaa")});
    last.composer.setSelectionWithReason(caret("a", 1));
    last.editor.execute(makeRequest<DeleteNodeRequest>(QStringLiteral("a")));
    EXPECT_FALSE(last.composer.selection()); // nothing left to stand in
}

TEST(Editor, TextEditsMapTheCaretByAffinity)
{
    EditorSession s({paragraph("a", "abcdef")});
    s.composer.setSelectionWithReason(DocumentSelection{DocumentPosition::text("a", 2, TextAffinity::upstream),
                                                        DocumentPosition::text("a", 5)});
    s.editor.execute(makeRequest<InsertTextRequest>(DocumentPosition::text("a", 2), QStringLiteral("XY"), AttributionSet{}));
    EXPECT_EQ(s.composer.selection()->base.textOffset(), 2); // upstream stays before the insertion
    EXPECT_EQ(s.composer.selection()->extent.textOffset(), 7);
    s.editor.execute(makeRequest<DeleteContentRequest>(
        DocumentRange{DocumentPosition::text("a", 1), DocumentPosition::text("a", 6)}));
    EXPECT_EQ(textOf(s.doc, "a"), QStringLiteral("aef"));
    EXPECT_EQ(s.composer.selection(), caret("a", 1));
    EXPECT_EQ(s.composer.latestSelectionChangeReason(), SelectionReason::userInteraction);
}

TEST(Editor, DeleteContentAcrossNodesJoinsTheEnds)
{
    auto bold = NamedAttribution::get("bold");
    AttributedText tail("world!");
    tail.addAttribution(bold, 0, 4);
    EditorSession s({paragraph("a", "hello there"), std::make_shared<HorizontalRuleNode>("hr"),
               std::make_shared<ParagraphNode>("b", tail), paragraph("c", "keep")});
    ASSERT_TRUE(s.editor.execute(makeRequest<DeleteContentRequest>(
        DocumentRange{DocumentPosition::text("b", 5), DocumentPosition::text("a", 6)}))); // backwards on purpose
    EXPECT_EQ(ids(s.doc), (QStringList{"a", "c"}));
    auto a = s.doc.nodeAs<TextNode>("a");
    EXPECT_EQ(a->text().toPlainText(), QStringLiteral("hello !"));
    EXPECT_TRUE(a->text().spans().spans().empty()); // the bold part was deleted
    EXPECT_EQ(s.composer.selection(), caret("a", 6));

    // A selection over a whole image leaves an empty paragraph in its place.
    EditorSession img({paragraph("a", "x"), std::make_shared<ImageNode>("i", "u")});
    img.editor.execute(makeRequest<DeleteContentRequest>(
        DocumentRange{DocumentPosition::upstream("i"), DocumentPosition::downstream("i")}));
    ASSERT_EQ(img.doc.nodeCount(), 2);
    EXPECT_EQ(img.doc.nodeAt(1)->nodeType(), QStringLiteral("paragraph"));
    EXPECT_EQ(img.composer.selection()->extent.nodeId, img.doc.nodeAt(1)->id());
}

TEST(Editor, AttributionRequestsAndSplitKeepSpans)
{
    auto bold = NamedAttribution::get("bold");
    EditorSession s({paragraph("a", "abcdef"), paragraph("b", "ghi")});
    const DocumentRange range{DocumentPosition::text("a", 4), DocumentPosition::text("b", 2)};
    s.editor.execute(makeRequest<ToggleTextAttributionsRequest>(range, AttributionSet{bold}));
    EXPECT_TRUE(s.doc.nodeAs<TextNode>("a")->text().spans().hasAttributionThroughout(bold, 4, 5));
    EXPECT_TRUE(s.doc.nodeAs<TextNode>("b")->text().spans().hasAttributionThroughout(bold, 0, 1));
    EXPECT_FALSE(s.doc.nodeAs<TextNode>("b")->text().hasAttributionAt(2, bold));
    s.editor.execute(makeRequest<ToggleTextAttributionsRequest>(range, AttributionSet{bold}));
    EXPECT_TRUE(s.doc.nodeAs<TextNode>("a")->text().spans().isEmpty());

    s.editor.execute(makeRequest<AddTextAttributionsRequest>(
        DocumentRange{DocumentPosition::text("a", 1), DocumentPosition::text("a", 5)}, AttributionSet{bold}));
    s.editor.execute(makeRequest<SplitParagraphRequest>(QStringLiteral("a"), 3, QStringLiteral("a2")));
    EXPECT_EQ(ids(s.doc), (QStringList{"a", "a2", "b"}));
    EXPECT_EQ(textOf(s.doc, "a"), QStringLiteral("abc"));
    auto a2 = s.doc.nodeAs<TextNode>("a2");
    EXPECT_EQ(a2->text().toPlainText(), QStringLiteral("def"));
    ASSERT_EQ(a2->text().spans().spans().size(), 1u);
    EXPECT_EQ(a2->text().spans().spans()[0].end, 1);
    EXPECT_EQ(s.composer.selection(), caret("a2", 0));
}

TEST(Editor, FailingBatchIsUndoneWholeAndReportsNothing)
{
    EditorSession s({paragraph("a", "abcdef")});
    s.composer.setSelectionWithReason(caret("a", 6));
    int told = 0;
    s.doc.addListener([&](const DocumentChangeLog&) { ++told; });
    s.composer.addSelectionListener([&] { ++told; });
    const MutableDocument before = s.doc;
    // Two links over the same characters conflict: the command throws midway.
    auto c1 = std::make_shared<LinkAttribution>(QStringLiteral("https://one.example"));
    auto c2 = std::make_shared<LinkAttribution>(QStringLiteral("https://two.example"));
    const DocumentRange all{DocumentPosition::text("a", 0), DocumentPosition::text("a", 6)};
    EXPECT_FALSE(s.editor.execute({
        makeRequest<InsertTextRequest>(DocumentPosition::text("a", 0), QStringLiteral(">>"), AttributionSet{}),
        makeRequest<AddTextAttributionsRequest>(all, AttributionSet{c1}),
        makeRequest<AddTextAttributionsRequest>(all, AttributionSet{c2}),
    }));
    EXPECT_TRUE(s.doc.hasEquivalentContent(before));
    EXPECT_EQ(s.composer.selection(), caret("a", 6));
    EXPECT_EQ(told, 0);

    struct Unknown : EditRequest {};
    EXPECT_FALSE(s.editor.execute({makeRequest<DeleteNodeRequest>(QStringLiteral("a")), makeRequest<Unknown>()}));
    EXPECT_TRUE(s.doc.contains("a"));
}

namespace {

QStringList* capturedLog = nullptr;

void captureMessage(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (capturedLog)
        capturedLog->append(QString::fromLatin1(context.category ? context.category : "") + QLatin1Char(' ') + message);
}

} // namespace

// A failed command is logged in the editor's category by its kind, never with a link
// address or other text of the note.
TEST(Editor, FailedCommandIsLoggedWithoutNoteContent)
{
    QStringList log;
    capturedLog = &log;
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    EditorSession s({paragraph("a", "abcdef")});
    const DocumentRange all{DocumentPosition::text("a", 0), DocumentPosition::text("a", 5)};
    const bool ok = s.editor.execute({
        makeRequest<AddTextAttributionsRequest>(all, AttributionSet{std::make_shared<LinkAttribution>(QStringLiteral("https://secret.example"))}),
        makeRequest<AddTextAttributionsRequest>(all, AttributionSet{std::make_shared<LinkAttribution>(QStringLiteral("https://other.example"))}),
    });
    qInstallMessageHandler(previous);
    capturedLog = nullptr;

    EXPECT_FALSE(ok);
    ASSERT_EQ(log.size(), 1) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log.front().startsWith(QLatin1String("zn.editor command failed"))) << log.front().toStdString();
    EXPECT_TRUE(log.front().contains(QLatin1String("link"))) << log.front().toStdString();
    EXPECT_FALSE(log.front().contains(QLatin1String("example"))) << log.front().toStdString();
}

namespace {

// Stands for a program kind's request, handled by its own handler in front of the defaults.
struct MarkDoneRequest : EditRequest {
    explicit MarkDoneRequest(QString id) : nodeId(std::move(id)) {}
    QString nodeId;
};

class MarkDoneCommand : public EditCommand {
public:
    explicit MarkDoneCommand(QString id) : _id(std::move(id)) {}
    void execute(EditContext& c, CommandExecutor&) override
    {
        if (auto t = c.document.nodeAs<TaskNode>(_id))
            c.document.replaceNode(_id, t->withComplete(true));
    }

private:
    QString _id;
};

// After any edit, keeps a paragraph at the end of the document.
class TrailingParagraphReaction : public EditReaction {
public:
    int runs = 0;
    void react(EditContext& c, Editor& editor, const std::vector<EditEvent>&) override
    {
        ++runs;
        if (!std::dynamic_pointer_cast<const ParagraphNode>(c.document.lastNode()))
            editor.execute(makeRequest<InsertNodeAtIndexRequest>(c.document.nodeCount(), paragraph("tail", "")));
    }
};

} // namespace

TEST(Editor, ProgramHandlersAndReactionsPlugIn)
{
    MutableDocument doc({paragraph("a", "x")});
    DocumentComposer composer;
    auto reaction = std::make_shared<TrailingParagraphReaction>();
    Editor editor(doc, composer, Editor::defaultRequestHandlers(), {reaction});
    editor.addRequestHandler([](const EditRequest& r) -> std::unique_ptr<EditCommand> {
        if (auto m = dynamic_cast<const MarkDoneRequest*>(&r))
            return std::make_unique<MarkDoneCommand>(m->nodeId);
        return nullptr;
    });
    std::vector<DocumentChangeLog> logs;
    doc.addListener([&](const DocumentChangeLog& l) { logs.push_back(l); });

    editor.execute({makeRequest<InsertNodeAtIndexRequest>(1, std::make_shared<TaskNode>("t", AttributedText("do"))),
                    makeRequest<MarkDoneRequest>(QStringLiteral("t"))});
    EXPECT_EQ(ids(doc), (QStringList{"a", "t", "tail"}));
    EXPECT_TRUE(doc.nodeAs<TaskNode>("t")->isComplete());
    ASSERT_EQ(logs.size(), 1u); // the reaction's insert joined the same transaction
    EXPECT_EQ(logs[0].changes.size(), 3u);
    EXPECT_EQ(reaction->runs, 1);
}

TEST(Editor, DirectStepsAreMappedAndReported)
{
    EditorSession s({paragraph("a", "aaa"), std::make_shared<HorizontalRuleNode>("hr")});
    s.composer.setSelectionWithReason(DocumentSelection::collapsed(DocumentPosition::downstream("hr")));
    QStringList order;
    s.doc.addListener([&](const DocumentChangeLog&) { order << "doc"; });
    s.composer.addSelectionListener([&] { order << "sel"; });
    s.editor.addListener([&](const std::vector<EditEvent>& e) { order << "edit" + QString::number(e.size()); });
    s.doc.deleteNode("hr"); // not through a request, as a caret guard might
    EXPECT_EQ(s.composer.selection(), caret("a", 3));
    EXPECT_EQ(s.composer.latestSelectionChangeReason(), SelectionReason::contentChange);
    EXPECT_EQ(order, (QStringList{"doc", "sel", "edit2"}));
}

TEST(DocumentComposer, PausedNotificationsKeepTheNewestValueAndNotifyOnce)
{
    DocumentComposer composer;
    QStringList seen;
    auto first = composer.addSelectionListener([&] { seen << "1:" + toString(*composer.selection()); });
    composer.addSelectionListener([&] { seen << "2"; });
    composer.pauseSelectionNotifications();
    composer.pauseSelectionNotifications();
    composer.setSelectionWithReason(caret("a", 1));
    composer.setSelectionWithReason(caret("a", 2));
    EXPECT_EQ(composer.selection(), caret("a", 2)); // readable while paused
    composer.resumeSelectionNotifications();
    EXPECT_TRUE(seen.isEmpty()); // still paused once
    composer.resumeSelectionNotifications();
    EXPECT_EQ(seen, (QStringList{"1:[a@2 -> a@2]", "2"}));

    seen.clear();
    composer.pauseSelectionNotifications();
    composer.setSelectionWithReason(caret("a", 5));
    composer.setSelectionWithReason(caret("a", 2)); // back to what listeners last saw
    composer.resumeSelectionNotifications();
    EXPECT_TRUE(seen.isEmpty());

    composer.removeSelectionListener(first);
    composer.notifySelectionListeners(); // a node they show changed, selection did not
    EXPECT_EQ(seen, QStringList{"2"});
}
