#pragma once
#include <QImage>

namespace zn {

// A Gaussian-like blur (three box passes on a copy scaled down for large sigmas) followed
// by a saturation boost, for the backdrop of frosted surfaces. Returns an image of the
// same size as the input, in premultiplied ARGB.
QImage blurBackdrop(const QImage& source, double sigma, double saturation);

} // namespace zn
