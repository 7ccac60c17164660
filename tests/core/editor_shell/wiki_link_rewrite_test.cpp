#include "core/editor/mutable_document.h"
#include "core/editor/text_style_attributions.h"
#include "core/editor_shell/wiki_link_rewrite.h"

#include <gtest/gtest.h>

using namespace zn;

namespace {

std::optional<QString> linkAt(const MutableDocument& doc, const QString& id, int offset)
{
    const auto* t = dynamic_cast<const TextNode*>(doc.nodeById(id).get());
    for (const auto& a : t->text().getAllAttributionsAt(offset))
        if (const auto* w = dynamic_cast<const WikiLinkAttribution*>(a.get()))
            return w->target();
    return std::nullopt;
}

QString blockTextOf(const MutableDocument& doc, const QString& id)
{
    return static_cast<const TextNode&>(*doc.nodeById(id)).text().toPlainText();
}

} // namespace

TEST(WikiLinkRewrite, RenameRetargetsLinksAndRewritesLinkTexts)
{
    // "see alpha and intro then alpha bold" with two text links, one section link and a bold
    // word after the second link; a task links to "Alphabet", which must stay.
    AttributedText t(QStringLiteral("see alpha and intro then alpha bold"));
    t.addAttribution(std::make_shared<WikiLinkAttribution>(QStringLiteral("ALPHA")), 4, 8);
    t.addAttribution(std::make_shared<WikiLinkAttribution>(QStringLiteral("Alpha#Intro")), 14, 18);
    t.addAttribution(std::make_shared<WikiLinkAttribution>(QStringLiteral("Alpha")), 25, 29);
    t.addAttribution(NamedAttribution::get(QStringLiteral("bold")), 31, 34);
    AttributedText other(QStringLiteral("Alphabet"));
    other.addAttribution(std::make_shared<WikiLinkAttribution>(QStringLiteral("Alphabet")), 0, 7);
    MutableDocument doc({std::make_shared<ParagraphNode>("p", t),
                         std::make_shared<TaskNode>("t", other, true)});

    EXPECT_TRUE(renameWikiLinkTargets(doc, QStringLiteral("Alpha"), QStringLiteral("Betamax")));
    EXPECT_EQ(blockTextOf(doc, "p"), QStringLiteral("see Betamax and intro then Betamax bold"));
    EXPECT_EQ(linkAt(doc, "p", 4), QStringLiteral("Betamax"));
    EXPECT_EQ(linkAt(doc, "p", 10), QStringLiteral("Betamax"));
    EXPECT_EQ(linkAt(doc, "p", 16), QStringLiteral("Betamax#Intro"));
    const auto* p = dynamic_cast<const TextNode*>(doc.nodeById("p").get());
    const auto bold = NamedAttribution::get(QStringLiteral("bold"));
    EXPECT_TRUE(p->text().hasAttributionAt(35, bold));
    EXPECT_TRUE(p->text().hasAttributionAt(38, bold));
    EXPECT_FALSE(p->text().hasAttributionAt(34, bold));
    EXPECT_EQ(linkAt(doc, "t", 0), QStringLiteral("Alphabet"));
    EXPECT_TRUE(static_cast<const TaskNode&>(*doc.nodeById("t")).isComplete());

    EXPECT_FALSE(renameWikiLinkTargets(doc, QStringLiteral("Same"), QStringLiteral("Same")));
}

TEST(WikiLinkRewrite, SuggestedLinkSkipsOccurrencesAlreadyLinked)
{
    AttributedText first(QStringLiteral("Rust and rust"));
    first.addAttribution(std::make_shared<WikiLinkAttribution>(QStringLiteral("Other")), 0, 3);
    MutableDocument doc({std::make_shared<ParagraphNode>("a", first),
                         std::make_shared<ParagraphNode>("b", AttributedText(QStringLiteral("more RUST here")))});
    EXPECT_TRUE(addWikiLinkToText(doc, QStringLiteral("rust"), 1, QStringLiteral("Rust")));
    EXPECT_EQ(linkAt(doc, "b", 5), QStringLiteral("Rust")); // the second unlinked occurrence
    EXPECT_EQ(linkAt(doc, "a", 9), std::nullopt);
    EXPECT_FALSE(addWikiLinkToText(doc, QStringLiteral("rust"), 5, QStringLiteral("Rust")));
    EXPECT_FALSE(addWikiLinkToText(doc, QString(), 0, QStringLiteral("Rust")));
}
