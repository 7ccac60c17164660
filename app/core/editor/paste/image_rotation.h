#pragma once
#include <QByteArray>
#include <QSizeF>

#include <optional>

namespace zn {

// The largest axis-aligned rectangle inside a width x height rectangle turned by angle
// radians, as (width, height) in the axes of the turned picture; (0, 0) for an empty one.
QSizeF largestInscribedRect(double width, double height, double angleRadians);

// The picture turned clockwise by the angle in degrees and, for angles that are no
// multiple of 90, cut to the largest rectangle without empty corners; PNG bytes. None when
// the bytes are no picture or the work fails: an edit that failed must not be saved as if
// it had worked. Pure; any thread (run it on a worker).
std::optional<QByteArray> rotateAndAutoCropImageBytes(const QByteArray& bytes, double angleDegrees);

} // namespace zn
