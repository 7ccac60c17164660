#pragma once
#include "widgets/rich_doc_editor/editor_styles.h"

#include <QColor>
#include <QSet>
#include <QString>

#include <memory>

namespace zn {

// What the editor's stylesheet is computed from: the host's appearance settings, the
// runtime font size (keyboard zoom), the known note titles (for wiki links) and the
// theme's on-surface colour.
struct RichDocStyleInputs {
    QString fontFamily;
    double fontSize = 16; // the runtime size, already clamped
    double lineHeight = 1.6;
    bool ligatures = true;
    QString fontColorHex;
    QString paperColorHex;
    QString textAlign;
    bool lined = false;
    std::shared_ptr<const QSet<QString>> lowerTitles; // known titles in lower case
    QColor onSurface = Qt::black;

    // The keys a built stylesheet stays valid for.
    bool sameStylesheetKeys(const RichDocStyleInputs& other) const;
};

// The base paragraph style B: the host's colour, size, line height, family and ligatures.
TextStyle richDocBaseParagraphStyle(const RichDocStyleInputs& in);
// The ink colour on a paper (a high-contrast ink; white paper when the hex is empty).
QColor richDocInkForPaper(const QString& paperColorHex);
// The text colour: the host's font colour, else the ink for the paper.
QColor richDocTextColor(const RichDocStyleInputs& in);
QColor richDocPaperColor(const QString& paperColorHex, const QColor& themeSurface);
QColor richDocLinkColor(const QString& fontColorHex, const QString& paperColorHex);
QColor richDocSelectionColor(const QString& paperColorHex, const QString& fontColorHex);

// The editor's stylesheet: the program's rules before and after the framework's defaults
// (29 rules), the inline styler and the colour pass over it.
Stylesheet buildRichDocStylesheet(const RichDocStyleInputs& in);

// The measured height in pixels of one body line and its baseline ("Ag" laid out once).
struct LineMetrics {
    qreal height = 0;
    qreal baseline = 0;
};
LineMetrics measureBodyLine(const QString& fontFamily, qreal size, qreal lineHeight);

// A paragraph's text as drawn: the last character of every italic run that more text
// follows carries "_kx_italic_trailing" (drawn with extra spacing). None when nothing
// changes (no italics, or not a paragraph); the stored text never carries the mark.
std::optional<AttributedText> italicBoundarySpacing(const DocumentNode& node, const AttributedText& text);

} // namespace zn
