#include "view_test_support.h"

#include "core/editor/text_style_attributions.h"
#include "support/test_support.h"
#include "widgets/rich_doc_editor/block_components.h"

#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>

using namespace zn;
using namespace zn::test;

namespace {

class TableLikeNode : public BlockNode {
public:
    explicit TableLikeNode(QString id) : BlockNode(std::move(id), {}) {}
    QString nodeType() const override { return QStringLiteral("testTable"); }
    std::shared_ptr<DocumentNode> clone() const override { return std::make_shared<TableLikeNode>(*this); }
};

AttributedText styled()
{
    const QString s = QStringLiteral("Bold, italic, underline, strike, code, red, marked, big, x2 and H2O, a link, f(x).");
    AttributedText t(s);
    auto span = [&](const QString& word, const AttributionPtr& a, int skip = 0) {
        const int i = t.toPlainText().indexOf(word);
        t.addAttribution(a, i + skip, i + int(word.size()) - 1);
    };
    span("Bold", NamedAttribution::get("bold"));
    span("italic", NamedAttribution::get("italics"));
    span("underline", NamedAttribution::get("underline"));
    span("strike", NamedAttribution::get("strikethrough"));
    span("code", NamedAttribution::get("inline_code"));
    span("red", std::make_shared<KxTextColorAttribution>("#d32f2f"));
    span("marked", std::make_shared<KxHighlightAttribution>("#fff176"));
    span("big", std::make_shared<KxFontSizeAttribution>(1.6));
    span("x2", NamedAttribution::get("superscript"), 1);
    span("H2O", NamedAttribution::get("subscript"), 1);
    const int h2o = t.toPlainText().indexOf("H2O");
    t.removeAttribution(NamedAttribution::get("subscript"), h2o + 2, h2o + 2);
    span("a link", std::make_shared<LinkAttribution>("https://example.org"));
    // An inline formula placeholder at the space before f(x).
    t.insertPlaceholder(t.toPlainText().indexOf("f(x)") + 5, std::make_shared<InlineMathPlaceholder>("\\sqrt{2}"));
    return t;
}

} // namespace

TEST(DocumentViewRender, MixedDocumentRendersToPng)
{
    NodeMetadata code;
    code.setAttribution(node_keys::blockType, NamedAttribution::get("code_block"));
    std::vector<NodePtr> nodes{
        para("h1", "Weekly notes", "header1"),
        std::make_shared<ParagraphNode>("p1", styled()),
        para("h2", "Lists and tasks", "header2"),
        ListItemNode::unordered("u1", AttributedText("First bullet")),
        ListItemNode::unordered("u2", AttributedText("Nested bullet"), 1),
        ListItemNode::ordered("o1", AttributedText("Step one")),
        ListItemNode::ordered("o2", AttributedText("Step two")),
        std::make_shared<TaskNode>("t1", AttributedText("Write the report"), true),
        std::make_shared<TaskNode>("t2", AttributedText("Send it to the team")),
        std::make_shared<ParagraphNode>("c1", AttributedText("int main() {\n    return 0;\n}"), code),
        para("q1", "A quoted line of text.", "blockquote"),
        std::make_shared<HorizontalRuleNode>("hr"),
        std::make_shared<TableLikeNode>("tbl"),
        std::make_shared<ImageNode>("img", "att://missing.png", "An image"),
        para("end", "The end."),
    };
    ViewSession s(nodes, {760, 1500});
    s.view->setInlinePlaceholderBuilder([](const PlaceholderPtr& p, const QFont& font) -> std::optional<InlinePlaceholderView> {
        if (!dynamic_cast<const InlineMathPlaceholder*>(p.get()))
            return std::nullopt;
        InlinePlaceholderView v;
        v.size = QSizeF(34, QFontMetricsF(font).height());
        v.paint = [](QPainter& painter, const QRectF& r) {
            painter.setPen(QColor(0x3949ab));
            painter.setBrush(QColor(0x3949ab).lighter(190));
            painter.drawRoundedRect(r.adjusted(1, 1, -1, -1), 3, 3);
            painter.drawText(r, Qt::AlignCenter, QStringLiteral("√2"));
        };
        return v;
    });
    s.view->setComponentBuilders({widgetComponentBuilder(
        [](const DocumentNode& n) { return n.nodeType() == QLatin1String("testTable"); },
        [](const NodePtr&, QWidget* parent) {
            auto* table = new QTableWidget(2, 3, parent);
            table->setHorizontalHeaderLabels({"Name", "Qty", "Price"});
            table->setItem(0, 0, new QTableWidgetItem("Apples"));
            table->setItem(0, 1, new QTableWidgetItem("3"));
            table->setItem(1, 0, new QTableWidgetItem("Pears"));
            table->setFixedHeight(100);
            return table;
        })});
    s.editor.execute(std::make_shared<ChangeSelectionRequest>(DocumentSelection{at("o2", 5), at("t1", 5)}));
    QApplication::processEvents();

    // Nothing overlaps: blocks are stacked in document order.
    qreal bottom = 0;
    for (const auto& n : s.doc.nodes()) {
        const auto r = s.view->nodeRect(n->id());
        ASSERT_TRUE(r);
        EXPECT_GE(r->top() + 0.5, bottom) << n->id().toStdString();
        bottom = r->bottom();
    }
    auto* table = s.view->viewport()->findChild<QTableWidget*>();
    ASSERT_TRUE(table);
    EXPECT_TRUE(table->isVisible());

    const QImage image = s.view->grab().toImage();
    const QString path = artifactPath("rich_doc_editor_mixed.png");
    ASSERT_TRUE(image.save(path));
    // Some ink in the code block's box and the heading's first line.
    auto inkIn = [&](const QRectF& docRect) {
        const QRect r = s.view->documentToViewport(docRect).toRect().intersected(image.rect());
        int dark = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        return dark;
    };
    EXPECT_GT(inkIn(*s.view->nodeRect("h1")), 100);
    EXPECT_GT(inkIn(*s.view->nodeRect("c1")), 100);
}
