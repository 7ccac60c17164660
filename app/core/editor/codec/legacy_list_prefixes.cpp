#include "core/editor/codec/legacy_list_prefixes.h"

#include "core/editor/codec/text_style_helpers.h"

#include <QDateTime>
#include <QRegularExpression>

namespace zn {

namespace {

#define ZN_LP_SP R"([\t\n\x{0B}\f\r \x{A0}\x{1680}\x{2000}-\x{200A}\x{2028}\x{2029}\x{202F}\x{205F}\x{3000}\x{FEFF}])"

bool carriesCodeBlock(const AttributedText& t)
{
    for (const auto& s : t.spans().spans())
        if (isNamedAttr(*s.attribution, QLatin1String("code_block")))
            return true;
    return false;
}

bool startsWithBullet(const QString& rest)
{
    static const char16_t bullets[] = {0x2022, 0x25E6, 0x25CB, 0x25A0, 0x25A1, 0x25B6, 0x25B7, 0x25AA};
    if (rest.size() < 2 || rest[1] != QLatin1Char(' '))
        return false;
    for (char16_t b : bullets)
        if (rest[0].unicode() == b)
            return true;
    return false;
}

std::optional<qint64> parseIsoMs(const QString& s)
{
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(s, Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(s, Qt::ISODate);
        if (d.isValid())
            dt = d.startOfDay();
    }
    if (!dt.isValid())
        return std::nullopt;
    return dt.toMSecsSinceEpoch();
}

} // namespace

std::optional<DueComment> findDueComment(const QString& text)
{
    static const QRegularExpression dueRe(QStringLiteral(ZN_LP_SP "*<!--" ZN_LP_SP "*due:([^\\t\\n\\x{0B}\\f\\r "
                                                         "\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}"
                                                         "\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}]+)(?:" ZN_LP_SP
                                                         "+remind:([0-9]+))?" ZN_LP_SP "*-->\\z"));
    if (!text.contains(QLatin1String("<!--")))
        return std::nullopt;
    const auto m = dueRe.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    DueComment out;
    out.cutAt = int(m.capturedStart());
    if (const auto ms = parseIsoMs(m.captured(1))) {
        TaskReminderData r;
        r.dueDateMs = ms;
        if (m.hasCaptured(2)) {
            bool ok = false;
            const int minutes = m.captured(2).toInt(&ok);
            if (ok)
                r.reminderMinutesBefore = minutes;
        }
        out.reminder = r;
    }
    return out;
}

AttributedText stripPrefixPreserveAttributions(const AttributedText& text, int count)
{
    if (count < 1)
        return text;
    if (count >= text.length())
        return AttributedText();
    return text.copyText(count);
}

void convertLegacyPrefixParagraphsToListTask(std::vector<NodePtr>& nodes, ListTaskRegistries* registries)
{
    static const QRegularExpression orderedRe(QStringLiteral("^([0-9]+)([.)])" ZN_LP_SP "+"));
    for (auto& node : nodes) {
        const DocumentNode& current = *node;
        if (typeid(current) != typeid(ParagraphNode))
            continue;
        const auto& p = static_cast<const ParagraphNode&>(*node);
        const AttributedText& text = p.text();
        if (text.isEmpty() || carriesCodeBlock(text))
            continue;
        const QString& s = text.toPlainText();
        int n = 0;
        while (n < s.size() && s[n] == QLatin1Char(' '))
            ++n;
        const int indent = n / 2;
        const QString rest = s.mid(n);
        const QString& id = p.id();

        if (rest.startsWith(QStringLiteral("\u2610 ")) || rest.startsWith(QStringLiteral("\u2611 "))) {
            node = std::make_shared<TaskNode>(id, stripPrefixPreserveAttributions(text, n + 2),
                                              rest[0].unicode() == 0x2611, indent);
            continue;
        }
        if (rest.size() >= 6 && rest.startsWith(QLatin1String("- [")) && rest[4] == QLatin1Char(']')
            && rest[5] == QLatin1Char(' ')
            && (rest[3] == QLatin1Char(' ') || rest[3] == QLatin1Char('x') || rest[3] == QLatin1Char('X'))) {
            AttributedText body = stripPrefixPreserveAttributions(text, n + 6);
            if (const auto due = findDueComment(body.toPlainText())) {
                body = body.copyText(0, due->cutAt);
                if (due->reminder && registries)
                    registries->setTaskReminder(id, due->reminder);
            }
            node = std::make_shared<TaskNode>(id, body, rest[3] != QLatin1Char(' '), indent);
            continue;
        }
        if (startsWithBullet(rest)
            || (rest.size() >= 2 && !rest.startsWith(QLatin1String("- ["))
                && (rest.startsWith(QLatin1String("- ")) || rest.startsWith(QLatin1String("* "))
                    || rest.startsWith(QLatin1String("+ "))))) {
            node = std::make_shared<ListItemNode>(id, ListItemType::unordered,
                                                  stripPrefixPreserveAttributions(text, n + 2), indent);
            continue;
        }
        if (const auto m = orderedRe.match(rest); m.hasMatch()) {
            node = std::make_shared<ListItemNode>(id, ListItemType::ordered,
                                                  stripPrefixPreserveAttributions(text, n + int(m.capturedLength())),
                                                  indent);
        }
    }
}

QString stripLeadingFullWidthSpacesFromParagraphs(const QString& markdown)
{
    static const QRegularExpression numberedRe(QStringLiteral("^[0-9]+\\." ZN_LP_SP));
    QStringList lines = markdown.split(QLatin1Char('\n'));
    bool inFence = false;
    for (QString& line : lines) {
        int k = 0;
        while (k < line.size() && isKxWhiteSpace(line[k]))
            ++k;
        const QStringView lead = QStringView(line).mid(k);
        if (lead.startsWith(QLatin1String("```")) || lead.startsWith(QLatin1String("~~~"))) {
            inFence = !inFence;
            continue;
        }
        if (inFence)
            continue;
        if (lead.startsWith(QLatin1Char('#')) || lead.startsWith(QLatin1String("- ")) || lead.startsWith(QLatin1String("* "))
            || lead.startsWith(QLatin1String("+ ")) || lead.startsWith(QLatin1Char('>'))
            || numberedRe.match(lead).hasMatch())
            continue;
        if (line.startsWith(QStringLiteral("\u3000\u3000")))
            line.remove(0, 2);
        else if (line.startsWith(QChar(0x3000)))
            line.remove(0, 1);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace zn
