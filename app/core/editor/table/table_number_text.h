#pragma once
#include <QString>

#include <optional>

namespace zn::table_numbers {

// Reads a cell's number text: optional sign, digits with an optional point and fraction
// (".5" and "5." count), optional exponent, white space around; also "Infinity" and "NaN"
// with an optional sign. Anything else (thousands separators, "%", hex) is no number.
std::optional<double> parseNumber(const QString& text);

// The text a formula result shows: an integral value as plain digits (no point, negative
// zero as "0"), any other value with exactly two decimals rounded half away from zero from
// the exact binary value, NaN as "NaN". Infinite values answer "#VALUE!".
QString formatNumber(double v);

// v with exactly `places` decimals, rounded half away from zero from its exact value
// (places 0 gives the nearest integer). Never goes through a fixed-width integer.
QString formatFixed(double v, int places);

// The shortest text that reads back as v, always with a fraction part ("5.0", "2.5"),
// with an exponent below 1e-6 and from 1e21 up ("1e-7", "1e+21").
QString shortestRoundTrip(double v);

} // namespace zn::table_numbers
