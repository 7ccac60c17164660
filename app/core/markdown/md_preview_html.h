#pragma once
#include <QList>
#include <QSet>
#include <QString>

namespace zn {

// One formula of the preview; the view typesets it into the image resource
// "zn-formula:<index>".
struct MdPreviewFormula {
    QString latex;
    bool display = false;
};

// An image of the note; the view loads it into the resource "zn-att:<index>" from the
// vault, never from anywhere else.
struct MdPreviewImage {
    QString resourceId;
    double width = 0; // 0: as wide as the page allows
};

struct MdPreviewDocument {
    QString html;
    QList<MdPreviewFormula> formulas;
    QList<MdPreviewImage> images;
    int detailsCount = 0;
};

struct MdPreviewOptions {
    QString query;              // find query: matches are marked outside code
    QSet<int> expandedDetails;  // details blocks shown open, by order in the text
    QString inkHex = QStringLiteral("#333333");
    bool chinese = false;
};

// Renders Markdown with the program's extensions (display and inline math with equation
// numbers, ==highlights==, [[wiki links]], details blocks, attachment images with width,
// alignment and caption) to HTML for a rich text view. Links come out as they were
// written; wiki links as "zn-wiki:<target>", details headers as "zn-details:<index>".
// The source text is not changed.
MdPreviewDocument renderMarkdownPreview(const QString& markdown, const MdPreviewOptions& options);

// Standard GitHub-flavoured Markdown to HTML (tables, strike-through, task lists, autolinks),
// single line breaks kept as breaks.
QString renderGfmHtml(const QString& markdown);

} // namespace zn
