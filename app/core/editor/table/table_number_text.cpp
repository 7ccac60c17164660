#include "core/editor/table/table_number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace zn::table_numbers {

namespace {

// Digits of |v| rounded half away from zero to `places` decimals. Printing 70 more digits
// than kept leaves the decision digit exact for every double that can be a tie.
std::string roundedMagnitude(double magnitude, int places)
{
    const int extra = 70;
    std::vector<char> buf(size_t(400 + places + extra));
    std::snprintf(buf.data(), buf.size(), "%.*f", places + extra, magnitude);
    std::string s(buf.data());
    const size_t point = s.find('.');
    std::string digits = s.substr(0, point) + s.substr(point + 1, size_t(places));
    const char decision = s[point + 1 + size_t(places)];
    if (decision >= '5') {
        int i = int(digits.size()) - 1;
        while (i >= 0 && digits[size_t(i)] == '9')
            digits[size_t(i--)] = '0';
        if (i < 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[size_t(i)];
    }
    const size_t intLen = digits.size() - size_t(places);
    std::string out = digits.substr(0, intLen);
    if (places > 0)
        out += '.' + digits.substr(intLen);
    return out;
}

} // namespace

std::optional<double> parseNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (t[0] == u'+' || t[0] == u'-') {
        negative = t[0] == u'-';
        ++i;
    }
    const QStringView word = QStringView(t).mid(i);
    if (word == u"Infinity")
        return negative ? -HUGE_VAL : HUGE_VAL;
    if (word == u"NaN")
        return std::nan("");
    // Digits with an optional point and fraction (at least one digit), then an optional
    // exponent; checked by hand since this runs for every cell a formula reads.
    std::string body;
    body.reserve(size_t(t.size()));
    const auto digitsFrom = [&t, &body](qsizetype& k) {
        const qsizetype start = k;
        while (k < t.size() && t[k] >= u'0' && t[k] <= u'9')
            body += char(t[k++].unicode());
        return k - start;
    };
    qsizetype mantissa = digitsFrom(i);
    if (i < t.size() && t[i] == u'.') {
        body += '.';
        ++i;
        mantissa += digitsFrom(i);
    }
    if (mantissa == 0)
        return std::nullopt;
    bool tinyExponent = false;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        body += 'e';
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
            tinyExponent = t[i] == u'-';
            body += char(t[i++].unicode());
        }
        if (digitsFrom(i) == 0)
            return std::nullopt;
    }
    if (i != t.size())
        return std::nullopt;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    if (ec == std::errc::result_out_of_range)
        value = tinyExponent ? 0.0 : HUGE_VAL; // past the double range
    else if (ec != std::errc() || ptr != body.data() + body.size())
        return std::nullopt;
    return negative ? -value : value;
}

QString formatFixed(double v, int places)
{
    if (std::isnan(v))
        return QStringLiteral("NaN");
    if (std::isinf(v))
        return QStringLiteral("#VALUE!");
    const std::string digits = roundedMagnitude(std::fabs(v), places);
    return QString::fromLatin1((v < 0 ? "-" : "") + digits);
}

QString formatNumber(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NaN");
    if (std::isinf(v))
        return QStringLiteral("#VALUE!");
    const double nearest = std::round(v);
    if (nearest == v)
        return nearest == 0 ? QStringLiteral("0") : formatFixed(nearest, 0);
    return formatFixed(v, 2);
}

QString shortestRoundTrip(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NaN");
    if (std::isinf(v))
        return v < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    if (v == 0)
        return std::signbit(v) ? QStringLiteral("-0.0") : QStringLiteral("0.0");
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
    const std::string sci(buf, res.ptr);
    // sci is d[.ddd]e±xx: split into the digit string and the decimal exponent.
    const size_t e = sci.find('e');
    std::string digits = sci.substr(0, e);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const int exponent = std::stoi(sci.substr(e + 1));
    const std::string sign = v < 0 ? "-" : "";
    const double magnitude = std::fabs(v);
    std::string out;
    if (magnitude < 1e-6 || magnitude >= 1e21) {
        out = digits.substr(0, 1);
        if (digits.size() > 1)
            out += '.' + digits.substr(1);
        out += 'e';
        out += exponent < 0 ? '-' : '+';
        out += std::to_string(std::abs(exponent));
    } else if (exponent < 0) {
        out = "0." + std::string(size_t(-exponent - 1), '0') + digits;
    } else if (size_t(exponent + 1) >= digits.size()) {
        out = digits + std::string(size_t(exponent + 1) - digits.size(), '0') + ".0";
    } else {
        out = digits.substr(0, size_t(exponent + 1)) + '.' + digits.substr(size_t(exponent + 1));
    }
    return QString::fromLatin1(sign + out);
}

} // namespace zn::table_numbers
