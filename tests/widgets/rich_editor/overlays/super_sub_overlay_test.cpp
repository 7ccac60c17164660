// Superscript and subscript text drawn over the document by the editor's overlay layer.
#include "../../rich_doc_editor/blocks/block_test_host.h"

#include "widgets/rich_editor/overlays/super_sub_overlay_layer.h"
#include "widgets/rich_editor/ui_events.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace zn;
using zn::test::BlockHost;

namespace {

int superSubInkPixels(const QImage& image, const QRect& area)
{
    int n = 0;
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++n;
    return n;
}

TEST(SuperSubOverlay, SpansAreDrawnRaisedAndLoweredAndFollowTyping)
{
    RichDocEditorSettings s;
    s.markdown = QStringLiteral("E = mc<sup>24</sup> and H<sub>2</sub>O\n");
    s.fontSize = 20;
    BlockHost h(s);
    const QRectF all(0, 0, 10000, 10000);
    QList<SuperSubSpanLayout> spans = SuperSubOverlayLayer::computeLayoutData(h.view(), all);
    ASSERT_EQ(spans.size(), 2);
    EXPECT_TRUE(spans[0].superscript);
    EXPECT_EQ(spans[0].text, QStringLiteral("24"));
    EXPECT_FALSE(spans[1].superscript);
    EXPECT_LT(spans[0].rect.left(), spans[1].rect.left());

    // The layer draws ink above the superscript's own box (raised) and the text of the box
    // itself stays transparent, so nothing is drawn twice.
    const QImage shot = h.view().viewport()->grab().toImage();
    const QRect sup = h.view().documentToViewport(spans[0].rect).toAlignedRect();
    const QRect sub = h.view().documentToViewport(spans[1].rect).toAlignedRect();
    EXPECT_GT(superSubInkPixels(shot, sup.translated(0, -7)), 0);
    EXPECT_GT(superSubInkPixels(shot, sub.translated(0, 3)), 0);

    // Typing before the superscript moves the drawn text with its span.
    const qreal before = spans[0].rect.left();
    const QString id = h.document().nodeAt(0)->id();
    h.editor->session().composer().setSelectionWithReason(
        DocumentSelection::collapsed(DocumentPosition::text(id, 0)), SelectionReason::userInteraction);
    h.view().setFocus();
    test::keyClicks(&h.view(), QStringLiteral("xx"));
    BlockHost::settle();
    spans = SuperSubOverlayLayer::computeLayoutData(h.view(), all);
    ASSERT_FALSE(spans.isEmpty());
    EXPECT_EQ(spans[0].text, QStringLiteral("24"));
    EXPECT_GT(spans[0].rect.left(), before);
}

} // namespace
