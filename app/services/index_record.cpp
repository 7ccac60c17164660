#include "services/index_record.h"

#include "services/vault_error.h"

#include <cmath>
#include <limits>

namespace zn {
namespace {

using ojson = nlohmann::ordered_json;

[[noreturn]] void typeError(const char* key, const char* what)
{
    throw VaultError(VaultError::Kind::type,
                     QStringLiteral("Index record member \"%1\" %2").arg(QLatin1String(key), QLatin1String(what)));
}

qint64 truncated(const ojson& v)
{
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18)
            return 0;
        return qint64(d);
    }
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        return u > std::uint64_t(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(u);
    }
    return v.get<qint64>();
}

const ojson* member(const ojson& j, const char* key)
{
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

QString requiredText(const ojson& j, const char* key)
{
    const ojson* v = member(j, key);
    if (!v || !v->is_string())
        typeError(key, "is missing or not a string");
    return QString::fromStdString(v->get<std::string>());
}

qint64 requiredNumber(const ojson& j, const char* key)
{
    const ojson* v = member(j, key);
    if (!v || !v->is_number())
        typeError(key, "is missing or not a number");
    return truncated(*v);
}

std::optional<QString> optionalText(const ojson& j, const char* key)
{
    const ojson* v = member(j, key);
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_string())
        typeError(key, "is not a string");
    return QString::fromStdString(v->get<std::string>());
}

std::optional<qint64> optionalNumber(const ojson& j, const char* key)
{
    const ojson* v = member(j, key);
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_number())
        typeError(key, "is not a number");
    return truncated(*v);
}

bool flag(const ojson& j, const char* key)
{
    const ojson* v = member(j, key);
    return v && v->is_boolean() && v->get<bool>();
}

QStringList textList(const ojson& j, const char* key)
{
    const ojson* v = member(j, key);
    if (!v || v->is_null())
        return {};
    if (!v->is_array())
        typeError(key, "is not a list");
    QStringList out;
    out.reserve(qsizetype(v->size()));
    for (const ojson& e : *v)
        out.append(e.is_string() ? QString::fromStdString(e.get<std::string>()) : QString::fromStdString(e.dump()));
    return out;
}

ojson toJsonList(const QStringList& list)
{
    ojson a = ojson::array();
    for (const QString& s : list)
        a.push_back(s.toStdString());
    return a;
}

} // namespace

ojson IndexRecord::toJson() const
{
    ojson j = ojson::object();
    j["id"] = id.toStdString();
    j["kind"] = kind.toStdString();
    j["title"] = title.toStdString();
    if (!aliases.isEmpty())
        j["aliases"] = toJsonList(aliases);
    j["tags"] = toJsonList(tags);
    j["pinned"] = pinned;
    j["hidden"] = hidden;
    j["has_np"] = hasNp || hasWrap("np");
    if (npHint && !npHint->isEmpty())
        j["np_hint"] = npHint->toStdString();
    j["created"] = createdMs;
    j["updated"] = updatedMs;
    j["wraps"] = wraps.is_object() ? wraps : ojson::object();
    j["trashed"] = trashed;
    auto put = [&j](const char* key, const auto& value) {
        if (!value)
            return;
        if constexpr (std::is_same_v<std::decay_t<decltype(*value)>, QString>)
            j[key] = value->toStdString();
        else
            j[key] = *value;
    };
    put("due_date", dueDateMs);
    put("reminder_minutes", reminderMinutesBefore);
    put("remind_at", remindAtMs);
    put("remind_fired", remindFiredMs);
    put("recurring_pattern", recurringPattern);
    put("recurring_end", recurringEndMs);
    put("recurring_days", recurringDays);
    put("task_status", taskStatus);
    put("task_priority", taskPriority);
    put("title_updated", titleUpdatedMs);
    if (isDeck)
        j["is_deck"] = true;
    if (origin && !origin->isEmpty())
        j["origin"] = origin->toStdString();
    return j;
}

IndexRecord IndexRecord::fromJson(const ojson& j)
{
    if (!j.is_object())
        throw VaultError(VaultError::Kind::type, QStringLiteral("Index record is not a JSON object"));
    IndexRecord r;
    r.id = requiredText(j, "id");
    r.kind = optionalText(j, "kind").value_or(QStringLiteral("note"));
    r.title = requiredText(j, "title");
    r.aliases = textList(j, "aliases");
    r.tags = textList(j, "tags");
    r.pinned = flag(j, "pinned");
    r.hidden = flag(j, "hidden");
    r.npHint = optionalText(j, "np_hint");
    r.createdMs = requiredNumber(j, "created");
    r.updatedMs = requiredNumber(j, "updated");
    r.trashed = flag(j, "trashed");
    r.dueDateMs = optionalNumber(j, "due_date");
    r.reminderMinutesBefore = optionalNumber(j, "reminder_minutes");
    r.remindAtMs = optionalNumber(j, "remind_at");
    r.remindFiredMs = optionalNumber(j, "remind_fired");
    r.recurringPattern = optionalText(j, "recurring_pattern");
    r.recurringEndMs = optionalNumber(j, "recurring_end");
    r.recurringDays = optionalText(j, "recurring_days");
    r.taskStatus = optionalText(j, "task_status");
    r.taskPriority = optionalText(j, "task_priority");
    r.titleUpdatedMs = optionalNumber(j, "title_updated");
    r.isDeck = flag(j, "is_deck");
    if (const ojson* o = member(j, "origin"); o && o->is_string() && !o->get_ref<const std::string&>().empty())
        r.origin = QString::fromStdString(o->get<std::string>());
    if (const ojson* w = member(j, "wraps"); w && !w->is_null()) {
        if (!w->is_object())
            typeError("wraps", "is not an object");
        for (auto it = w->begin(); it != w->end(); ++it)
            if (!it.value().is_object())
                typeError("wraps", "holds a value that is not an object");
        r.wraps = *w;
    }
    r.hasNp = flag(j, "has_np") || r.hasWrap("np");
    return r;
}

} // namespace zn
