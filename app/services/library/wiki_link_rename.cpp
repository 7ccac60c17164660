#include "services/library/wiki_link_rename.h"

#include <QRegularExpression>

namespace zn {

int rewriteWikiLinksInText(QString& text, const QString& oldTitle, const QString& newTitle)
{
    if (oldTitle.isEmpty() || newTitle.isEmpty() || oldTitle == newTitle)
        return 0;
    const QRegularExpression pattern(QStringLiteral("\\[\\[") + QRegularExpression::escape(oldTitle) +
                                         QStringLiteral("(#[^\\]|\\n]*)?(\\|[^\\n]*?)?\\]\\]"),
                                     QRegularExpression::CaseInsensitiveOption);
    QString out;
    int count = 0;
    qsizetype last = 0;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += QStringLiteral("[[") + newTitle + m.captured(1) + m.captured(2) + QStringLiteral("]]");
        last = m.capturedEnd();
        ++count;
    }
    if (count == 0)
        return 0;
    out += QStringView(text).mid(last);
    text = out;
    return count;
}

int rewriteWikiTargetsInPrimaryJson(nlohmann::ordered_json& note, const QString& oldTitle, const QString& newTitle)
{
    if (!note.is_object() || !note.contains("doc") || !note["doc"].is_object())
        return 0;
    auto& doc = note["doc"];
    if (!doc.contains("blocks") || !doc["blocks"].is_object())
        return 0;
    const QString oldLower = oldTitle.toLower();
    int changed = 0;
    for (auto& [id, block] : doc["blocks"].items()) {
        if (!block.is_object() || !block.contains("content") || !block["content"].is_object())
            continue;
        auto& content = block["content"];
        if (!content.contains("spans") || !content["spans"].is_array())
            continue;
        for (auto& span : content["spans"]) {
            if (!span.is_object() || span.value("kind", nlohmann::ordered_json()) != "wiki")
                continue;
            if (!span.contains("data") || !span["data"].is_object())
                continue;
            auto& data = span["data"];
            if (!data.contains("target") || !data["target"].is_string())
                continue;
            const QString target = QString::fromStdString(data["target"].get<std::string>());
            const QString lower = target.toLower();
            if (lower == oldLower) {
                data["target"] = newTitle.toStdString();
                ++changed;
            } else if (lower.startsWith(oldLower + QLatin1Char('#'))) {
                data["target"] = QString(newTitle + target.mid(oldTitle.size())).toStdString();
                ++changed;
            }
        }
    }
    return changed;
}

} // namespace zn
