#include "core/editor/table/table_formula_evaluator.h"

#include "core/editor/table/table_number_text.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zn {

namespace {

constexpr int kFormulaMaxDepth = 8;
// Column labels longer than this many letters stand for "far outside any table".
constexpr int64_t kFormulaLabelCeiling = int64_t(1) << 50;
constexpr double kFormulaTwoTo63 = 9223372036854775808.0;

// Thrown when a reference comes back to a cell that is still being evaluated.
struct FormulaCycle {};
// Thrown when a pass has spent its work budget.
struct FormulaBudgetSpent {};

struct FormulaMemoKey {
    int64_t row;
    int64_t col;
    int depth;
    bool operator==(const FormulaMemoKey&) const = default;
};

struct FormulaMemoKeyHash {
    size_t operator()(const FormulaMemoKey& k) const
    {
        return std::hash<int64_t>()(k.row * 1000003 + k.col) ^ (size_t(k.depth) << 58);
    }
};

struct FormulaCellHash {
    size_t operator()(const TableCellRef& c) const { return std::hash<int64_t>()(c.first * 1000003 + c.second); }
};

struct FormulaMemoEntry {
    std::optional<QString> result;
    bool cyclic = false;
};

const QRegularExpression& formulaPattern(const char* pattern)
{
    // One compiled expression per pattern text and thread (exports evaluate off the UI thread).
    thread_local std::unordered_map<const char*, QRegularExpression> cache;
    auto it = cache.find(pattern);
    if (it == cache.end())
        it = cache.emplace(pattern, QRegularExpression(QString::fromLatin1(pattern))).first;
    return it->second;
}

const char* const kFormulaRowPattern = R"(^ROW(\s*\(\s*\))?$)";
const char* const kFormulaColPattern = R"(^COL(\s*\(\s*\))?$)";
const char* const kFormulaRowsPattern = R"(^ROWS(\s*\(\s*\))?$)";
const char* const kFormulaColsPattern = R"(^COLS(\s*\(\s*\))?$)";
const char* const kFormulaLinePattern = R"(^(SUMROW|COUNTROW)\s*\(\s*(\d+)\s*\)$)";
const char* const kFormulaColumnLinePattern = R"(^(SUMCOL|COUNTCOL)\s*\(\s*([A-Z]+)\s*\)$)";
const char* const kFormulaOneArgPattern = R"(^(ABS|SQRT|INT)\s*\(\s*(.+)\s*\)$)";
const char* const kFormulaTwoArgPattern = R"(^(ROUND|ROUNDUP|ROUNDDOWN|POWER|MOD)\s*\(\s*(.*)\s*\)$)";
const char* const kFormulaLenPattern = R"(^LEN\s*\(\s*(.+)\s*\)$)";
const char* const kFormulaAggregatePattern =
    R"(^(SUM|AVG|AVERAGE|COUNT|COUNTA|MIN|MAX|PRODUCT|MEDIAN|STDEV)\s*\(\s*(.+)\s*\)$)";
const char* const kFormulaTrailingZeros = R"(\.?0+$)";

bool isFormulaOperator(QChar c)
{
    return c == u'+' || c == u'-' || c == u'*' || c == u'/' || c == u'(' || c == u')';
}

int formulaPrecedence(const QString& op)
{
    return (op == u"*" || op == u"/") ? 2 : 1;
}

// Orders NaN after every number so sorting stays a strict weak order.
bool formulaNumberLess(double a, double b)
{
    if (std::isnan(a))
        return false;
    if (std::isnan(b))
        return true;
    return a < b;
}

QString formatRounded(int places, double v)
{
    if (places == 0) {
        const double nearest = std::round(v);
        return nearest == 0 ? QStringLiteral("0") : table_numbers::formatFixed(nearest, 0);
    }
    QString text = table_numbers::formatFixed(v, places);
    text.remove(formulaPattern(kFormulaTrailingZeros));
    return text.isEmpty() ? QStringLiteral("0") : text;
}

} // namespace

struct TableFormulaEvaluator::Sheet::Impl {
    CellReader getCell;
    int64_t rows = 0;
    int64_t cols = 0;
    int64_t budget = 0;
    int64_t work = 0;
    std::unordered_map<FormulaMemoKey, FormulaMemoEntry, FormulaMemoKeyHash> memo;
    std::unordered_set<TableCellRef, FormulaCellHash> visiting;

    void spend()
    {
        if (++work > budget)
            throw FormulaBudgetSpent{};
    }

    bool inside(const TableCellRef& c) const { return c.first >= 0 && c.first < rows && c.second >= 0 && c.second < cols; }

    QString cellText(int64_t row, int64_t col)
    {
        spend();
        return getCell(row, col);
    }

    // The result of the formula in a referenced cell, evaluated at `depth` with the cell as
    // its own position. Remembered per (cell, depth): the depth limit can change a result.
    std::optional<QString> referenced(int64_t row, int64_t col, int depth)
    {
        const FormulaMemoKey key{row, col, depth};
        if (auto it = memo.find(key); it != memo.end()) {
            if (it->second.cyclic)
                throw FormulaCycle{};
            return it->second.result;
        }
        const TableCellRef cell{row, col};
        if (visiting.count(cell))
            throw FormulaCycle{};
        spend();
        visiting.insert(cell);
        struct Leave {
            Impl* self;
            TableCellRef cell;
            ~Leave() { self->visiting.erase(cell); }
        } leave{this, cell};
        try {
            auto result = formula(cellText(row, col), col, row, depth);
            memo[key] = FormulaMemoEntry{result, false};
            return result;
        } catch (const FormulaCycle&) {
            memo[key] = FormulaMemoEntry{std::nullopt, true};
            throw;
        }
    }

    std::optional<QString> formula(const QString& text, std::optional<int64_t> curCol, std::optional<int64_t> curRow,
                                   int depth);
    std::optional<QString> lineFunction(const QString& name, const QString& arg);
    std::optional<QString> oneArg(const QString& name, const QString& arg, int depth);
    std::optional<QString> twoArg(const QString& name, const QString& args, int depth);
    std::optional<QString> aggregate(const QString& name, const QString& arg, int depth);
    std::optional<QString> arithmetic(const QString& body, int depth);
    std::optional<double> resolveNumericArg(const QString& text, int depth);
    std::optional<double> parseExpression(const QString& text, int depth);
    std::optional<double> evaluateTokens(const QStringList& tokens, int depth);
};

std::optional<QString> TableFormulaEvaluator::Sheet::Impl::formula(const QString& text, std::optional<int64_t> curCol,
                                                                   std::optional<int64_t> curRow, int depth)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(u'='))
        return std::nullopt;
    const QString body = trimmed.mid(1).trimmed().toUpper();

    // Every function pattern starts with its name: only the one named can match.
    qsizetype nameEnd = 0;
    while (nameEnd < body.size() && body[nameEnd] >= u'A' && body[nameEnd] <= u'Z')
        ++nameEnd;
    const QStringView name = QStringView(body).left(nameEnd);
    const auto is = [name](std::initializer_list<const char16_t*> names) {
        for (const char16_t* n : names)
            if (name == QStringView(n))
                return true;
        return false;
    };
    if (name == u"ROW" && formulaPattern(kFormulaRowPattern).match(body).hasMatch())
        return curRow ? QString::number(*curRow + 1) : QStringLiteral("#REF!");
    if (name == u"COL" && formulaPattern(kFormulaColPattern).match(body).hasMatch())
        return curCol ? columnLabel(*curCol) : QStringLiteral("#REF!");
    if (name == u"ROWS" && formulaPattern(kFormulaRowsPattern).match(body).hasMatch())
        return QString::number(rows);
    if (name == u"COLS" && formulaPattern(kFormulaColsPattern).match(body).hasMatch())
        return QString::number(cols);
    if (is({u"SUMROW", u"COUNTROW"}))
        if (auto m = formulaPattern(kFormulaLinePattern).match(body); m.hasMatch())
            return lineFunction(m.captured(1), m.captured(2));
    if (is({u"SUMCOL", u"COUNTCOL"}))
        if (auto m = formulaPattern(kFormulaColumnLinePattern).match(body); m.hasMatch())
            return lineFunction(m.captured(1), m.captured(2));
    if (is({u"ABS", u"SQRT", u"INT"}))
        if (auto m = formulaPattern(kFormulaOneArgPattern).match(body); m.hasMatch())
            return oneArg(m.captured(1), m.captured(2).trimmed(), depth);
    if (is({u"ROUND", u"ROUNDUP", u"ROUNDDOWN", u"POWER", u"MOD"}))
        if (auto m = formulaPattern(kFormulaTwoArgPattern).match(body); m.hasMatch())
            return twoArg(m.captured(1), m.captured(2).trimmed(), depth);
    if (name == u"LEN")
        if (auto m = formulaPattern(kFormulaLenPattern).match(body); m.hasMatch()) {
            const auto ref = parseCellRef(m.captured(1).trimmed());
            if (!ref || !inside(*ref))
                return QStringLiteral("#REF!");
            return QString::number(cellText(ref->first, ref->second).size());
        }
    if (auto result = arithmetic(body, depth))
        return result;
    if (is({u"SUM", u"AVG", u"AVERAGE", u"COUNT", u"COUNTA", u"MIN", u"MAX", u"PRODUCT", u"MEDIAN", u"STDEV"}))
        if (auto m = formulaPattern(kFormulaAggregatePattern).match(body); m.hasMatch())
            return aggregate(m.captured(1), m.captured(2).trimmed(), depth);
    return std::nullopt;
}

std::optional<QString> TableFormulaEvaluator::Sheet::Impl::lineFunction(const QString& name, const QString& arg)
{
    const bool byRow = name.endsWith(QLatin1String("ROW"));
    int64_t line = 0;
    if (byRow) {
        bool ok = false;
        const qlonglong n = arg.toLongLong(&ok);
        if (!ok || n < 1 || n > rows)
            return QStringLiteral("#REF!");
        line = n - 1;
    } else {
        const auto c = parseColumnLabel(arg);
        if (!c || *c >= cols)
            return QStringLiteral("#REF!");
        line = *c;
    }
    double sum = 0;
    int64_t count = 0;
    const int64_t length = byRow ? cols : rows;
    for (int64_t i = 0; i < length; ++i) {
        const QString text = (byRow ? cellText(line, i) : cellText(i, line)).trimmed();
        if (text.startsWith(u'='))
            continue;
        if (auto v = table_numbers::parseNumber(text)) {
            sum += *v;
            ++count;
        }
    }
    return name.startsWith(QLatin1String("SUM")) ? table_numbers::formatNumber(sum) : QString::number(count);
}

std::optional<QString> TableFormulaEvaluator::Sheet::Impl::oneArg(const QString& name, const QString& arg, int depth)
{
    const auto v = resolveNumericArg(arg, depth);
    if (!v)
        return QStringLiteral("#VALUE!");
    if (name == u"ABS")
        return table_numbers::formatNumber(std::fabs(*v));
    if (name == u"SQRT") {
        if (*v < 0)
            return QStringLiteral("#VALUE!");
        return table_numbers::formatNumber(std::sqrt(*v));
    }
    // INT: truncated toward zero, written as a whole number; only values a 64-bit integer holds.
    const double t = std::trunc(*v);
    if (!std::isfinite(t) || std::fabs(t) >= kFormulaTwoTo63)
        return QStringLiteral("#VALUE!");
    return QString::number(qint64(t));
}

std::optional<QString> TableFormulaEvaluator::Sheet::Impl::twoArg(const QString& name, const QString& args, int depth)
{
    const int comma = int(args.lastIndexOf(u','));
    if (comma < 0)
        return QStringLiteral("#VALUE!");
    const auto x = resolveNumericArg(args.left(comma).trimmed(), depth);
    const auto y = resolveNumericArg(args.mid(comma + 1).trimmed(), depth);
    if (!x || !y)
        return QStringLiteral("#VALUE!");
    if (name == u"POWER")
        return table_numbers::formatNumber(std::pow(*x, *y));
    if (name == u"MOD") {
        if (*y == 0)
            return QStringLiteral("#DIV/0!");
        double r = std::fmod(*x, *y);
        if (r < 0)
            r += std::fabs(*y);
        if (r >= std::fabs(*y))
            r = 0;
        return table_numbers::formatNumber(r);
    }
    // ROUND, ROUNDUP, ROUNDDOWN scale by a power of ten that must fit a 64-bit integer, and
    // the scaled value must too; anything else has no meaningful rounding here.
    if (!std::isfinite(*y))
        return QStringLiteral("#VALUE!");
    const double places = std::fabs(std::round(*y));
    if (places > 18)
        return QStringLiteral("#VALUE!");
    const int p = int(places);
    int64_t factor = 1;
    for (int i = 0; i < p; ++i)
        factor *= 10;
    const double f = double(factor);
    const double scaled = *x * f;
    if (!std::isfinite(scaled) || std::fabs(scaled) >= kFormulaTwoTo63)
        return QStringLiteral("#VALUE!");
    double value = 0;
    if (name == u"ROUND")
        value = std::round(scaled) / f;
    else if (name == u"ROUNDUP")
        value = *x >= 0 ? std::ceil(scaled) / f : -(std::floor(-scaled) / f);
    else
        value = *x >= 0 ? std::floor(scaled) / f : -(std::ceil(-scaled) / f);
    return formatRounded(p, value);
}

std::optional<QString> TableFormulaEvaluator::Sheet::Impl::aggregate(const QString& name, const QString& arg, int depth)
{
    if (const auto range = parseCellRange(arg)) {
        const int64_t top = std::min(range->first.first, range->second.first);
        const int64_t bottom = std::max(range->first.first, range->second.first);
        const int64_t left = std::min(range->first.second, range->second.second);
        const int64_t right = std::max(range->first.second, range->second.second);
        if (!inside({top, left}) || !inside({bottom, right}))
            return QStringLiteral("#REF!");
        std::vector<double> values;
        int64_t nonEmpty = 0;
        for (int64_t r = top; r <= bottom; ++r) {
            for (int64_t c = left; c <= right; ++c) {
                const QString text = cellText(r, c).trimmed();
                if (!text.isEmpty())
                    ++nonEmpty;
                QString valueText = text;
                if (text.startsWith(u'=') && depth < kFormulaMaxDepth) {
                    const auto result = referenced(r, c, depth + 1);
                    if (!result)
                        continue;
                    valueText = *result;
                }
                if (auto v = table_numbers::parseNumber(valueText))
                    values.push_back(*v);
            }
        }
        if (name == u"COUNTA")
            return QString::number(nonEmpty);
        if (name == u"COUNT")
            return QString::number(values.size());
        if (values.empty())
            return QStringLiteral("#VALUE!");
        const double n = double(values.size());
        double sum = 0;
        for (double v : values)
            sum += v;
        if (name == u"SUM")
            return table_numbers::formatNumber(sum);
        if (name == u"AVG" || name == u"AVERAGE")
            return table_numbers::formatNumber(sum / n);
        if (name == u"MIN" || name == u"MAX") {
            const bool wantMin = name == u"MIN";
            double best = values.front();
            for (size_t i = 1; i < values.size(); ++i)
                if (wantMin ? values[i] <= best : values[i] >= best)
                    best = values[i];
            return table_numbers::formatNumber(best);
        }
        if (name == u"PRODUCT") {
            double product = 1;
            for (double v : values)
                product *= v;
            return table_numbers::formatNumber(product);
        }
        if (name == u"MEDIAN") {
            std::vector<double> sorted = values;
            std::sort(sorted.begin(), sorted.end(), formulaNumberLess);
            const size_t mid = sorted.size() / 2;
            const double median = sorted.size() % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
            return table_numbers::formatNumber(median);
        }
        // STDEV: the sample standard deviation.
        if (values.size() < 2)
            return QStringLiteral("#VALUE!");
        const double mean = sum / n;
        double squares = 0;
        for (double v : values)
            squares += (v - mean) * (v - mean);
        return table_numbers::formatNumber(std::sqrt(squares / (n - 1)));
    }
    if (const auto ref = parseCellRef(arg)) {
        if (!inside(*ref))
            return QStringLiteral("#REF!");
        const QString text = cellText(ref->first, ref->second).trimmed();
        if (text.startsWith(u'=') && depth < kFormulaMaxDepth) {
            const auto result = referenced(ref->first, ref->second, depth + 1);
            return result ? *result : QStringLiteral("#VALUE!");
        }
        if (auto v = table_numbers::parseNumber(text))
            return table_numbers::shortestRoundTrip(*v);
        return QStringLiteral("#VALUE!");
    }
    return std::nullopt;
}

std::optional<QString> TableFormulaEvaluator::Sheet::Impl::arithmetic(const QString& body, int depth)
{
    QString text = body;
    text.remove(u' ');
    if (text.isEmpty())
        return std::nullopt;
    // Letters, optional white space and "(": a function form, left to the aggregates.
    qsizetype k = 0;
    while (k < text.size() && text[k] >= u'A' && text[k] <= u'Z')
        ++k;
    if (k > 0) {
        while (k < text.size() && text[k].isSpace())
            ++k;
        if (k < text.size() && text[k] == u'(')
            return std::nullopt;
    }
    if (auto v = table_numbers::parseNumber(text))
        return table_numbers::formatNumber(*v);
    if (const auto ref = parseCellRef(text)) {
        if (!inside(*ref))
            return QStringLiteral("#REF!");
        const QString cell = cellText(ref->first, ref->second).trimmed();
        if (cell.startsWith(u'=') && depth < kFormulaMaxDepth) {
            const auto result = referenced(ref->first, ref->second, depth + 1);
            return result ? *result : QStringLiteral("#VALUE!");
        }
        if (auto v = table_numbers::parseNumber(cell))
            return table_numbers::formatNumber(*v);
        return QStringLiteral("#VALUE!");
    }
    const auto value = parseExpression(text, depth);
    if (!value)
        return std::nullopt;
    return table_numbers::formatNumber(*value);
}

std::optional<double> TableFormulaEvaluator::Sheet::Impl::resolveNumericArg(const QString& raw, int depth)
{
    const QString text = raw.trimmed();
    if (auto v = table_numbers::parseNumber(text))
        return v;
    if (const auto ref = parseCellRef(text)) {
        if (!inside(*ref))
            return std::nullopt;
        QString cell = cellText(ref->first, ref->second).trimmed();
        if (cell.startsWith(u'=') && depth < kFormulaMaxDepth)
            cell = referenced(ref->first, ref->second, depth + 1).value_or(QString());
        return table_numbers::parseNumber(cell);
    }
    return parseExpression(text, depth);
}

std::optional<double> TableFormulaEvaluator::Sheet::Impl::parseExpression(const QString& raw, int depth)
{
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QStringList tokens;
    QString pending;
    for (const QChar ch : text) {
        if (!isFormulaOperator(ch)) {
            pending += ch;
            continue;
        }
        if (ch == u'-' && pending.isEmpty()) {
            const bool afterOperator = !tokens.isEmpty() && tokens.back().size() == 1 &&
                                       QStringLiteral("(+-*/").contains(tokens.back().front());
            if (tokens.isEmpty() || afterOperator) {
                pending += ch;
                continue;
            }
        }
        if (!pending.isEmpty())
            tokens << pending;
        pending.clear();
        tokens << QString(ch);
    }
    if (!pending.isEmpty())
        tokens << pending;
    if (tokens.isEmpty())
        return std::nullopt;
    return evaluateTokens(tokens, depth);
}

std::optional<double> TableFormulaEvaluator::Sheet::Impl::evaluateTokens(const QStringList& tokens, int depth)
{
    const auto isArith = [](const QString& t) {
        return t == u"+" || t == u"-" || t == u"*" || t == u"/";
    };
    QStringList output;
    QStringList ops;
    for (const QString& t : tokens) {
        if (t == u"(") {
            ops << t;
        } else if (t == u")") {
            while (!ops.isEmpty() && ops.back() != u"(")
                output << ops.takeLast();
            if (!ops.isEmpty())
                ops.removeLast();
        } else if (isArith(t)) {
            while (!ops.isEmpty() && ops.back() != u"(" && formulaPrecedence(ops.back()) >= formulaPrecedence(t))
                output << ops.takeLast();
            ops << t;
        } else {
            output << t;
        }
    }
    while (!ops.isEmpty())
        output << ops.takeLast();

    std::vector<double> stack;
    for (const QString& t : output) {
        spend();
        if (isArith(t)) {
            if (stack.size() < 2)
                return std::nullopt;
            const double b = stack.back();
            stack.pop_back();
            const double a = stack.back();
            stack.pop_back();
            if (t == u"+")
                stack.push_back(a + b);
            else if (t == u"-")
                stack.push_back(a - b);
            else if (t == u"*")
                stack.push_back(a * b);
            else
                stack.push_back(b == 0 ? std::nan("") : a / b);
            continue;
        }
        if (auto v = table_numbers::parseNumber(t)) {
            stack.push_back(*v);
            continue;
        }
        const auto ref = parseCellRef(t);
        if (!ref || !inside(*ref))
            return std::nullopt;
        QString cell = cellText(ref->first, ref->second).trimmed();
        if (cell.startsWith(u'=')) {
            if (depth >= kFormulaMaxDepth)
                return std::nullopt;
            const auto result = referenced(ref->first, ref->second, depth + 1);
            if (!result)
                return std::nullopt;
            cell = *result;
        }
        const auto v = table_numbers::parseNumber(cell);
        if (!v)
            return std::nullopt;
        stack.push_back(*v);
    }
    if (stack.size() != 1)
        return std::nullopt;
    return stack.front();
}

TableFormulaEvaluator::Sheet::Sheet(CellReader getCell, int64_t rowCount, int64_t colCount, int64_t workBudget)
    : _impl(std::make_unique<Impl>())
{
    _impl->getCell = std::move(getCell);
    _impl->rows = rowCount;
    _impl->cols = colCount;
    _impl->budget = workBudget;
}

TableFormulaEvaluator::Sheet::~Sheet() = default;

int64_t TableFormulaEvaluator::Sheet::workDone() const
{
    return _impl->work;
}

std::optional<QString> TableFormulaEvaluator::Sheet::evaluate(const QString& formula, std::optional<int64_t> currentCol,
                                                              std::optional<int64_t> currentRow)
{
    Impl& d = *_impl;
    const bool placed = currentCol && currentRow && d.inside({*currentRow, *currentCol});
    const TableCellRef self{currentRow.value_or(0), currentCol.value_or(0)};
    const bool entered = placed && d.visiting.insert(self).second;
    std::optional<QString> result;
    try {
        result = d.formula(formula, currentCol, currentRow, 0);
    } catch (const FormulaCycle&) {
        result = QStringLiteral("#REF!");
    } catch (const FormulaBudgetSpent&) {
        result = QStringLiteral("#VALUE!");
    }
    if (entered)
        d.visiting.erase(self);
    return result;
}

std::optional<QString> TableFormulaEvaluator::Sheet::evaluateCell(int64_t row, int64_t col)
{
    Impl& d = *_impl;
    if (!d.inside({row, col}))
        return std::nullopt;
    try {
        return d.referenced(row, col, 0);
    } catch (const FormulaCycle&) {
        return QStringLiteral("#REF!");
    } catch (const FormulaBudgetSpent&) {
        return QStringLiteral("#VALUE!");
    }
}

std::optional<QString> TableFormulaEvaluator::evaluate(const QString& formula, const CellReader& getCell,
                                                       int64_t colCount, std::optional<int64_t> currentCol,
                                                       std::optional<int64_t> currentRow, int64_t rowCount)
{
    Sheet sheet(getCell, rowCount, colCount);
    return sheet.evaluate(formula, currentCol, currentRow);
}

std::optional<TableCellRef> TableFormulaEvaluator::parseCellRef(const QString& text)
{
    const QString t = text.trimmed().toUpper();
    qsizetype k = 0;
    while (k < t.size() && t[k] >= u'A' && t[k] <= u'Z')
        ++k;
    if (k == 0 || k == t.size())
        return std::nullopt;
    // The rest is a whole number (optional sign, white space around) of at least 1.
    const QStringView rest = QStringView(t).mid(k).trimmed();
    qsizetype d = (!rest.isEmpty() && (rest[0] == u'+' || rest[0] == u'-')) ? 1 : 0;
    if (d == rest.size())
        return std::nullopt;
    for (qsizetype i = d; i < rest.size(); ++i)
        if (rest[i] < u'0' || rest[i] > u'9')
            return std::nullopt;
    bool ok = false;
    const qlonglong row = rest.toLongLong(&ok);
    if (!ok || row < 1)
        return std::nullopt;
    const auto col = parseColumnLabel(t.left(k));
    if (!col)
        return std::nullopt;
    return TableCellRef{row - 1, *col};
}

std::optional<std::pair<TableCellRef, TableCellRef>> TableFormulaEvaluator::parseCellRange(const QString& text)
{
    const QStringList parts = text.split(u':');
    if (parts.size() != 2)
        return std::nullopt;
    const auto a = parseCellRef(parts[0]);
    const auto b = parseCellRef(parts[1]);
    if (!a || !b)
        return std::nullopt;
    return std::make_pair(*a, *b);
}

std::optional<int64_t> TableFormulaEvaluator::parseColumnLabel(const QString& text)
{
    const QString t = text.toUpper();
    if (t.isEmpty())
        return std::nullopt;
    int64_t c = 0;
    for (const QChar ch : t) {
        if (ch < u'A' || ch > u'Z')
            return std::nullopt;
        // Saturates: a label this long names a column far past any table.
        c = std::min(kFormulaLabelCeiling, c * 26 + (ch.unicode() - u'A' + 1));
    }
    return c - 1;
}

QString TableFormulaEvaluator::columnLabel(int64_t index)
{
    QString label;
    if (index < 0)
        return label;
    int64_t n = index + 1;
    while (n >= 1) {
        label.prepend(QChar(char16_t(u'A' + (n - 1) % 26)));
        n = (n - 1) / 26;
    }
    return label;
}

QString TableFormulaEvaluator::formatNumber(double v)
{
    return table_numbers::formatNumber(v);
}

} // namespace zn
