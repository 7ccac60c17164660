#include "core/markdown/md_actions.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace zn {

namespace {

struct MdLineBlock {
    int start = 0;
    int end = 0;
    QString text;
};

int mdClampTo(int v, const QString& text) { return std::clamp(v, 0, int(text.size())); }

MdTextValue mdCaretAt(QString text, int caret)
{
    const int c = mdClampTo(caret, text);
    return {std::move(text), c, c};
}

MdTextValue mdSelect(QString text, int base, int extent)
{
    const int b = mdClampTo(base, text);
    const int e = mdClampTo(extent, text);
    return {std::move(text), b, e};
}

// Whole lines touched by [start, end): a range ending right after a line break takes in
// the next line too.
MdLineBlock mdExpandToFullLines(const QString& text, int start, int end)
{
    int s = std::clamp(start, 0, int(text.size()));
    int e = std::clamp(end, 0, int(text.size()));
    const int nl = s > 0 ? int(text.lastIndexOf(QLatin1Char('\n'), s - 1)) : -1;
    s = nl < 0 ? 0 : nl + 1;
    const int after = int(text.indexOf(QLatin1Char('\n'), e));
    e = after < 0 ? int(text.size()) : after;
    return {s, e, text.mid(s, e - s)};
}

bool mdIsWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_'
        || (u >= 0x4e00 && u <= 0x9fa5);
}

std::pair<int, int> mdExpandToWord(const QString& text, int offset)
{
    if (offset < 0 || offset > text.size())
        return {offset, offset};
    int s = offset;
    int e = offset;
    while (s > 0 && mdIsWordChar(text.at(s - 1)))
        --s;
    while (e < text.size() && mdIsWordChar(text.at(e)))
        ++e;
    return {s, e};
}

bool mdIsBlank(const QString& line) { return line.trimmed().isEmpty(); }

QString mdLeadingSpace(const QString& line)
{
    int i = 0;
    while (i < line.size() && line.at(i).isSpace())
        ++i;
    return line.left(i);
}

QString mdRemoveFirst(const QString& s, const QRegularExpression& re)
{
    const auto m = re.match(s);
    if (!m.hasMatch())
        return s;
    return s.left(m.capturedStart()) + s.mid(m.capturedEnd());
}

MdEdit mdWrapOrUnwrap(QString left, QString right)
{
    return [left, right](const MdTextValue& v) -> MdTextValue {
        if (!v.valid())
            return v;
        const QString& t = v.text;
        int s = v.start();
        int e = v.end();
        if (s == e) {
            const auto [ws, we] = mdExpandToWord(t, v.base);
            if (ws < we) {
                s = ws;
                e = we;
            }
        }
        if (s < e) {
            while (s < e && t.at(s) == QLatin1Char(' '))
                ++s;
            while (e > s && t.at(e - 1) == QLatin1Char(' '))
                --e;
        }
        const auto wrapped = [&](int a, int b) {
            return a >= left.size() && b + right.size() <= t.size() && QStringView(t).mid(a - left.size(), left.size()) == left
                && QStringView(t).mid(b, right.size()) == right;
        };
        const QString inner = t.mid(s, e - s);
        if (s < e && wrapped(s, e)) {
            const int from = s - int(left.size());
            QString out = t.left(from) + inner + t.mid(e + right.size());
            return mdSelect(std::move(out), from, from + int(inner.size()));
        }
        if (s == e && wrapped(s, s)) {
            const int from = s - int(left.size());
            QString out = t.left(from) + t.mid(s + right.size());
            return mdCaretAt(std::move(out), from);
        }
        QString out = t.left(s) + left + inner + right + t.mid(e);
        const int innerStart = s + int(left.size());
        return mdSelect(std::move(out), innerStart, innerStart + int(inner.size()));
    };
}

MdEdit mdToggleLinePrefix(QString prefix, QRegularExpression matchRe, QList<QRegularExpression> cleanRes)
{
    return [prefix, matchRe, cleanRes](const MdTextValue& v) -> MdTextValue {
        if (!v.valid())
            return v;
        const MdLineBlock block = mdExpandToFullLines(v.text, v.start(), v.end());
        QStringList lines = block.text.split(QLatin1Char('\n'));
        bool any = false;
        bool all = true;
        for (const QString& line : lines) {
            if (mdIsBlank(line))
                continue;
            any = true;
            if (!matchRe.match(line.mid(mdLeadingSpace(line).size())).hasMatch())
                all = false;
        }
        const bool has = any && all;
        for (QString& line : lines) {
            if (mdIsBlank(line))
                continue;
            const QString lead = mdLeadingSpace(line);
            QString rest = line.mid(lead.size());
            if (has) {
                rest = mdRemoveFirst(rest, matchRe);
            } else {
                for (const QRegularExpression& re : cleanRes)
                    rest = mdRemoveFirst(rest, re);
                rest = prefix + mdRemoveFirst(rest, matchRe);
            }
            line = lead + rest;
        }
        const QString replaced = lines.join(QLatin1Char('\n'));
        QString out = v.text.left(block.start) + replaced + v.text.mid(block.end);
        return mdSelect(std::move(out), block.start, block.start + int(replaced.size()));
    };
}

// The bounds of the line holding offset a.
std::pair<int, int> mdLineAround(const QString& text, int a)
{
    const int s = a > 0 ? int(text.lastIndexOf(QLatin1Char('\n'), a - 1)) + 1 : 0;
    const int nl = int(text.indexOf(QLatin1Char('\n'), a));
    return {s, nl < 0 ? int(text.size()) : nl};
}

} // namespace

MdEdit MdActions::toggleBold() { return mdWrapOrUnwrap(QStringLiteral("**"), QStringLiteral("**")); }
MdEdit MdActions::toggleItalic() { return mdWrapOrUnwrap(QStringLiteral("*"), QStringLiteral("*")); }
MdEdit MdActions::toggleStrike() { return mdWrapOrUnwrap(QStringLiteral("~~"), QStringLiteral("~~")); }
MdEdit MdActions::toggleUnderline() { return mdWrapOrUnwrap(QStringLiteral("<u>"), QStringLiteral("</u>")); }
MdEdit MdActions::toggleSuperscript() { return mdWrapOrUnwrap(QStringLiteral("<sup>"), QStringLiteral("</sup>")); }
MdEdit MdActions::toggleSubscript() { return mdWrapOrUnwrap(QStringLiteral("<sub>"), QStringLiteral("</sub>")); }
MdEdit MdActions::toggleCodeInline() { return mdWrapOrUnwrap(QStringLiteral("`"), QStringLiteral("`")); }

MdEdit MdActions::toggleQuote()
{
    return mdToggleLinePrefix(QStringLiteral("> "), QRegularExpression(QStringLiteral("^> ")), {});
}

MdEdit MdActions::toggleBullet()
{
    return mdToggleLinePrefix(QStringLiteral("- "), QRegularExpression(QStringLiteral("^[-*+]\\s+")),
                              {QRegularExpression(QStringLiteral("^\\d+[.)]\\s+")),
                               QRegularExpression(QStringLiteral("^[-*+]\\s+\\[[ xX]\\]\\s+"))});
}

MdEdit MdActions::toggleTaskSmart()
{
    return [](const MdTextValue& v) -> MdTextValue {
        if (!v.valid())
            return v;
        static const QRegularExpression isTask(QStringLiteral("^[-*+]\\s+\\[( |x|X)\\]\\s*"));
        static const QRegularExpression box(QStringLiteral("^([-*+]\\s+\\[)( |x|X)(\\])"));
        static const QRegularExpression marker(QStringLiteral("^(?:\\d+[.)]|[-*+])\\s+"));
        const QString& t = v.text;
        const int a = v.collapsed() ? v.start() : v.base;
        auto [ls, le] = mdLineAround(t, a);
        QString line = t.mid(ls, le - ls);
        const auto body = [](const QString& l) { return l.mid(mdLeadingSpace(l).size()); };
        if (!isTask.match(body(line)).hasMatch() && ls > 0) {
            const auto [ps, pe] = mdLineAround(t, ls - 1);
            const QString prev = t.mid(ps, pe - ps);
            if (isTask.match(body(prev)).hasMatch()) {
                ls = ps;
                le = pe;
                line = prev;
            }
        }
        const QString lead = mdLeadingSpace(line);
        QString b = line.mid(lead.size());
        if (const auto m = box.match(b); m.hasMatch()) {
            const QChar state = m.captured(2).at(0);
            b[m.capturedStart(2)] = state == QLatin1Char(' ') ? QLatin1Char('x') : QLatin1Char(' ');
        } else {
            b = QStringLiteral("- [ ] ") + mdRemoveFirst(b, marker);
        }
        const QString newLine = lead + b;
        QString out = t.left(ls) + newLine + t.mid(le);
        return mdCaretAt(std::move(out), a + int(newLine.size() - line.size()));
    };
}

MdEdit MdActions::toggleOrdered()
{
    return [](const MdTextValue& v) -> MdTextValue {
        if (!v.valid())
            return v;
        static const QRegularExpression numbered(QStringLiteral("^\\s*\\d+[.)]\\s+"));
        static const QRegularExpression anyMarker(QStringLiteral("^\\s*(?:[-*+]|\\d+[.)])\\s+"));
        const MdLineBlock block = mdExpandToFullLines(v.text, v.start(), v.end());
        QStringList lines = block.text.split(QLatin1Char('\n'));
        const bool already = std::all_of(lines.cbegin(), lines.cend(), [](const QString& l) {
            return mdIsBlank(l) || numbered.match(l).hasMatch();
        });
        QHash<int, int> counters;
        for (QString& line : lines) {
            if (mdIsBlank(line))
                continue;
            const QString lead = mdLeadingSpace(line);
            const QString rest = mdRemoveFirst(line.mid(lead.size()), anyMarker);
            if (already) {
                line = lead + rest;
            } else {
                const int n = ++counters[int(lead.size())];
                line = lead + QString::number(n) + QStringLiteral(". ") + rest;
            }
        }
        const QString replaced = lines.join(QLatin1Char('\n'));
        const int delta = int(replaced.size()) - int(block.text.size());
        QString out = v.text.left(block.start) + replaced + v.text.mid(block.end);
        return mdSelect(std::move(out), v.base + delta, v.extent + delta);
    };
}

MdEdit MdActions::setHeading(int level)
{
    return [level](const MdTextValue& v) -> MdTextValue {
        if (!v.valid())
            return v;
        static const QRegularExpression marker(QStringLiteral("^\\s{0,3}(#{1,6})\\s+"));
        const MdLineBlock block = mdExpandToFullLines(v.text, v.start(), v.end());
        QStringList lines = block.text.split(QLatin1Char('\n'));
        int target = level;
        if (level > 0) {
            const QRegularExpression exact(QStringLiteral("^\\s*#{%1}\\s").arg(level));
            bool any = false;
            bool all = true;
            for (const QString& l : lines) {
                if (mdIsBlank(l))
                    continue;
                any = true;
                // Exactly `level` hashes: one more would also match the shorter pattern.
                const auto m = exact.match(l);
                if (!m.hasMatch())
                    all = false;
            }
            if (any && all)
                target = 0;
        }
        for (QString& l : lines) {
            if (mdIsBlank(l))
                continue;
            l = mdRemoveFirst(l, marker);
            if (target > 0)
                l = QString(target, QLatin1Char('#')) + QLatin1Char(' ') + l;
        }
        const QString replaced = lines.join(QLatin1Char('\n'));
        QString out = v.text.left(block.start) + replaced + v.text.mid(block.end);
        return mdSelect(std::move(out), block.start, block.start + int(replaced.size()));
    };
}

MdEdit MdActions::toggleFold(bool chinese)
{
    return [chinese](const MdTextValue& v) -> MdTextValue {
        if (!v.valid())
            return v;
        const QString label = chinese ? QStringLiteral("点击展开详情") : QStringLiteral("Click to expand");
        const QString placeholder = chinese ? QStringLiteral("在此处输入内容...") : QStringLiteral("Enter content here...");
        const QString summary = QStringLiteral("<summary>") + label + QStringLiteral("</summary>\n\n");
        const QString open = QStringLiteral("<details>\n") + summary;
        const QString close = QStringLiteral("\n</details>");
        const QString& t = v.text;
        const int s = v.start();
        const int e = v.end();
        if (s == e) {
            QString out = t.left(s) + open + placeholder + close + t.mid(s);
            const int p = s + int(open.size());
            return mdSelect(std::move(out), p, p + int(placeholder.size()));
        }
        const QString sel = t.mid(s, e - s);
        const QString lead = mdLeadingSpace(sel);
        static const QRegularExpression tag(QStringLiteral("^<details(\\s+open)?\\s*>"),
                                            QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression openTag(QStringLiteral("^<details\\s+open"), QRegularExpression::CaseInsensitiveOption);
        const QString rest = sel.mid(lead.size());
        const auto m = tag.match(rest);
        if (!m.hasMatch()) {
            QString out = t.left(s) + open + sel + close + t.mid(e);
            const int p = s + int(open.size());
            return mdSelect(std::move(out), p, p + int(sel.size()));
        }
        const QString newTag = openTag.match(rest).hasMatch() ? QStringLiteral("<details>") : QStringLiteral("<details open>");
        const QString block = lead + newTag + rest.mid(m.capturedLength());
        QString out = t.left(s) + block + t.mid(e);
        const int summaryEnd = int(block.indexOf(QStringLiteral("</summary>")));
        if (summaryEnd < 0)
            return mdSelect(std::move(out), s, s + int(block.size()));
        const int from = s + summaryEnd + 10;
        const int lastClose = int(block.lastIndexOf(QStringLiteral("</details>")));
        const int to = lastClose < 0 ? s + int(block.size()) : s + lastClose;
        return mdSelect(std::move(out), from, std::max(from, to));
    };
}

MdEdit MdActions::insertFence()
{
    return [](const MdTextValue& v) -> MdTextValue {
        if (!v.valid())
            return v;
        const QString& t = v.text;
        const int s = v.start();
        const int e = v.end();
        const QString sel = t.mid(s, e - s);
        const QString before = (s == 0 || t.at(s - 1) == QLatin1Char('\n')) ? QString() : QStringLiteral("\n");
        const QString after = (e == t.size() || t.at(e) == QLatin1Char('\n')) ? QString() : QStringLiteral("\n");
        const QString fence = QStringLiteral("```");
        if (!sel.isEmpty()) {
            const QString ins = before + fence + QLatin1Char('\n') + sel + QLatin1Char('\n') + fence + after;
            return mdCaretAt(t.left(s) + ins + t.mid(e), s + int(ins.size()));
        }
        const QString ins = before + fence + QStringLiteral("\n\n") + fence + after;
        return mdCaretAt(t.left(s) + ins + t.mid(e), s + int(before.size()) + 4);
    };
}

MdEdit MdActions::indent()
{
    return [](const MdTextValue& v) -> MdTextValue {
        if (!v.valid())
            return v;
        const MdLineBlock block = mdExpandToFullLines(v.text, v.start(), v.end());
        QStringList lines = block.text.split(QLatin1Char('\n'));
        for (QString& l : lines)
            l.prepend(QStringLiteral("  "));
        const QString replaced = lines.join(QLatin1Char('\n'));
        const int delta = int(replaced.size() - block.text.size());
        const int base = v.base == block.start ? v.base : v.base + 2;
        return mdSelect(v.text.left(block.start) + replaced + v.text.mid(block.end), base, v.extent + delta);
    };
}

MdEdit MdActions::outdent()
{
    return [](const MdTextValue& v) -> MdTextValue {
        if (!v.valid())
            return v;
        const MdLineBlock block = mdExpandToFullLines(v.text, v.start(), v.end());
        QStringList lines = block.text.split(QLatin1Char('\n'));
        int firstRemoved = -1;
        for (QString& l : lines) {
            int n = 0;
            if (l.startsWith(QLatin1Char('\t')))
                n = 1;
            else if (l.startsWith(QStringLiteral("  ")))
                n = 2;
            else if (l.startsWith(QLatin1Char(' ')))
                n = 1;
            l.remove(0, n);
            if (firstRemoved < 0)
                firstRemoved = n;
        }
        const QString replaced = lines.join(QLatin1Char('\n'));
        const int delta = int(replaced.size() - block.text.size());
        QString out = v.text.left(block.start) + replaced + v.text.mid(block.end);
        const int base = std::max(block.start, v.base - std::max(firstRemoved, 0));
        const int extent = std::max(block.start, v.extent + delta);
        return mdSelect(std::move(out), base, extent);
    };
}

MdEdit MdActions::insertText(QString text)
{
    return [text](const MdTextValue& v) -> MdTextValue {
        if (!v.valid())
            return v;
        const int s = v.start();
        return mdCaretAt(v.text.left(s) + text + v.text.mid(v.end()), s + int(text.size()));
    };
}

MdEdit MdActions::forFormatId(const QString& id)
{
    static const QHash<QString, MdEdit (*)()> table{
        {QStringLiteral("bold"), &MdActions::toggleBold},
        {QStringLiteral("italic"), &MdActions::toggleItalic},
        {QStringLiteral("strike"), &MdActions::toggleStrike},
        {QStringLiteral("underline"), &MdActions::toggleUnderline},
        {QStringLiteral("code"), &MdActions::toggleCodeInline},
        {QStringLiteral("sup"), &MdActions::toggleSuperscript},
        {QStringLiteral("sub"), &MdActions::toggleSubscript},
        {QStringLiteral("quote"), &MdActions::toggleQuote},
        {QStringLiteral("bullet"), &MdActions::toggleBullet},
        {QStringLiteral("ordered"), &MdActions::toggleOrdered},
        {QStringLiteral("task"), &MdActions::toggleTaskSmart},
        {QStringLiteral("fence"), &MdActions::insertFence},
    };
    const auto it = table.constFind(id);
    return it == table.cend() ? MdEdit() : (*it)();
}

QString mdListContinuation(const QString& line)
{
    static const QRegularExpression task(QStringLiteral("^(\\s*)[-*]\\s+\\[( |x|X)\\]\\s+"));
    static const QRegularExpression bullet(QStringLiteral("^(\\s*)[-*+]\\s+"));
    static const QRegularExpression numbered(QStringLiteral("^(\\s*)(\\d+)\\.\\s+"));
    if (const auto m = task.match(line); m.hasMatch())
        return m.captured(1) + QStringLiteral("- [ ] ");
    if (const auto m = bullet.match(line); m.hasMatch())
        return m.captured(1) + QStringLiteral("- ");
    if (const auto m = numbered.match(line); m.hasMatch()) {
        bool ok = false;
        const qlonglong n = m.captured(2).toLongLong(&ok);
        if (ok)
            return m.captured(1) + QString::number(n + 1) + QStringLiteral(". ");
    }
    return {};
}

} // namespace zn
