#pragma once
#include <QString>
#include <QtGlobal>

#include <optional>
#include <utility>

namespace zn {

// The editor's typography as blocks read it: font size, line-height factor, ruled paper,
// paper and text colours (ARGB) and the rule unit, the measured height of one body line.
struct EditorTypography {
    qreal fontSize = 16;
    qreal lineHeight = 1.6;
    bool lined = false;
    quint32 paperColor = 0xFFFFFFFF;
    quint32 textColor = 0xFF000000;
    qreal ruleUnit = 0;

    // Whether blocks that depend on the typography must lay out again: everything but the
    // paper colour counts.
    bool affectsDependents(const EditorTypography& previous) const;
};

// A block height raised to the next whole number of rule units (0 stays 0; no unit: as is).
qreal snapToRuleUnit(qreal height, qreal unit);

// Sizes of the body text: S (font size), L (line-height factor) and M = S × L, one line.
struct BodyMetrics {
    qreal size = 16;
    qreal lineHeight = 1.6;
    qreal line() const { return size * lineHeight; }
};

// Heading text size for level 1..5; S for any other level.
qreal headingSize(int level, const BodyMetrics& body);
// Line-height factor of a heading run; on ruled paper exactly one rule high.
qreal headingLineHeight(int level, const BodyMetrics& body, bool lined);
// Space above and below a heading paragraph in pixels (top, bottom).
std::pair<qreal, qreal> headingPadding(int level, const BodyMetrics& body, bool lined);
// The heading level of a paragraph: its stored level when in 1..6, else a leading
// full-width prefix ("＃＃ " is 2), else none.
std::optional<int> paragraphHeadingLevel(std::optional<qint64> storedLevel, const QString& text);

// Opacity of the selection tint: lighter on light paper.
qreal selectionOpacityForPaper(quint32 paper);

// Space around the note's body by window width: left (also the block-drag gutter), right,
// top, bottom; none in fixed page mode.
struct BodyInsets {
    qreal left = 0, right = 0, top = 0, bottom = 0;
};
BodyInsets bodyInsets(qreal windowWidth, bool fixedPageMode, bool softwareKeyboard = false);

// Scroll position in percent (0..100); a note that fits shows 100.
int scrollPercent(qreal offset, qreal maxOffset);
// A zoom factor as the page zoom control shows it ("88%" for 0.875).
QString zoomPercentText(qreal zoom);
// The status bar's text: grouped word count, " 字" in Chinese, "  ·  ", the percent; only
// the percent when narrow.
QString statusBarText(qint64 words, int percent, bool narrow, bool chinese);

} // namespace zn
