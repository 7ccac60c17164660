#pragma once
#include <QGlyphRun>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <memory>
#include <vector>

class QPainter;

namespace zn {

// A typeset formula: its size around the baseline and the glyphs, rules and strokes
// that draw it. Immutable and cheap to copy (shared data); paint it on the thread that
// made it. Sizes are in pixels; height is above the baseline, depth below.
class MathBox {
public:
    struct Run {
        QGlyphRun glyphs; // positions relative to the baseline origin
        QRgb color = 0;
    };
    struct Rule {
        QRectF rect;
        QRgb color = 0;
    };
    struct Stroke {
        QPainterPath path;
        QRgb color = 0;
        qreal width = 0; // 0: filled
    };

    MathBox() = default;
    MathBox(qreal width, qreal height, qreal depth, std::vector<Run> runs,
            std::vector<Rule> rules, std::vector<Stroke> strokes);

    qreal width() const { return _d ? _d->width : 0; }
    qreal height() const { return _d ? _d->height : 0; }
    qreal depth() const { return _d ? _d->depth : 0; }
    bool isEmpty() const { return !_d || (_d->runs.empty() && _d->rules.empty() && _d->strokes.empty()); }

    // Draws with the baseline's left end at origin. Leaves the painter's state as it was.
    void paint(QPainter& painter, QPointF baselineOrigin) const;
    // A transparent picture at the given device pixel ratio (for exports and previews),
    // padding logical pixels on every side; the baseline sits at padding + height().
    // A null image when the picture would exceed kMaxImageSide device pixels on a side.
    QImage toImage(qreal devicePixelRatio, int padding = 0) const;
    static constexpr int kMaxImageSide = 16384;

private:
    struct Data {
        qreal width = 0, height = 0, depth = 0;
        std::vector<Run> runs;
        std::vector<Rule> rules;
        std::vector<Stroke> strokes;
    };
    std::shared_ptr<const Data> _d;
};

} // namespace zn
