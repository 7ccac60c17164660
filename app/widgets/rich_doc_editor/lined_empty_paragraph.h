#pragma once
#include "widgets/rich_doc_editor/text_block_component.h"

namespace zn {

// An empty body paragraph on ruled or grid paper: exactly one ruled line high, whatever
// its empty line would measure with the paragraph's own spacing, so the blocks after it
// stay on the rules. With a first-line indent the caret sits that far in.
class LinedEmptyParagraph : public TextBlockComponent {
public:
    LinedEmptyParagraph(NodePtr node, const ComponentContext& context, qreal lineHeightPx, qreal indent);
    qreal indent() const { return _indent; }

protected:
    QSizeF performLayout(qreal width) override;
    qreal lineInset(int lineIndex, qreal) const override { return lineIndex == 0 ? _indent : 0; }

private:
    qreal _lineHeightPx;
    qreal _indent;
};

// Builds LinedEmptyParagraph for the empty plain paragraphs of a lined (or grid) page and
// declines every other node, which the following builders then take. Set on each build
// of the editor's view.
class KXLinedEmptyParagraphHeightBuilder : public ComponentBuilder {
public:
    struct Settings {
        bool lined = false;      // ruled paper, or grid paper
        qreal lineHeightPx = 0;  // the height of one ruled line
        qreal indent = 0;        // the first-line indent, 0 without one
    };
    explicit KXLinedEmptyParagraphHeightBuilder(Settings settings) : _settings(settings) {}

    // Whether the builder takes the node of this document.
    bool accepts(const MutableDocument& document, const DocumentNode& node) const;
    std::unique_ptr<BlockComponent> create(const ComponentContext& context, const NodePtr& node) override;

private:
    Settings _settings;
};

} // namespace zn
