#pragma once
#include "core/editor_shell/editor_typography.h"
#include "widgets/rich_doc_editor/text_block_component.h"

#include <optional>

namespace zn {



// A code block: the paragraph's text, editable as usual, in a rounded tinted box, coloured
// by the code highlighter's scopes for its language, with the language as a chip at the
// top right.
class CodeBlockSurface : public TextBlockComponent {
public:
    CodeBlockSurface(NodePtr node, const ComponentContext& context, std::optional<QString> language,
                     std::optional<EditorTypography> typography);

    const std::optional<QString>& language() const { return _language; }
    void paint(QPainter& painter, const ComponentPaintContext& context) const override;
    void setNode(const NodePtr& node) override;

protected:
    QSizeF performLayout(qreal width) override;
    void decorateFormats(const QString& display, QList<QTextLayout::FormatRange>& formats) const override;

private:
    QRectF chipRect() const;
    std::optional<QString> _language;
    std::optional<EditorTypography> _typography;
};

// The block is a code block (its block type is "code_block").
bool isCodeBlockParagraph(const DocumentNode& node);
// The language stored with a code block, trimmed; none when blank or not text.
std::optional<QString> codeBlockLanguage(const DocumentNode& node);

} // namespace zn
