#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace zn {

// One note's entry in the vault's encrypted index: listing metadata and the wraps of
// the note key (the only place a note key is stored). A plain mutable value; the
// repository keeps shared instances so a caller's change reaches the next index save.
struct IndexRecord {
    QString id;
    QString kind = QStringLiteral("note");
    QString title;
    QStringList aliases;
    QStringList tags;
    bool pinned = false;
    bool hidden = false;
    bool hasNp = false;
    std::optional<QString> npHint;
    qint64 createdMs = 0;
    qint64 updatedMs = 0;
    bool trashed = false;
    std::optional<qint64> dueDateMs;
    std::optional<qint64> reminderMinutesBefore;
    std::optional<qint64> remindAtMs;
    std::optional<qint64> remindFiredMs;
    std::optional<QString> recurringPattern;
    std::optional<qint64> recurringEndMs;
    std::optional<QString> recurringDays;
    std::optional<QString> taskStatus;
    std::optional<QString> taskPriority;
    std::optional<qint64> titleUpdatedMs;
    bool isDeck = false;
    std::optional<QString> origin;
    // Wrap name ("mk", "np", ...) to its JSON object; unknown entries are kept as they are.
    nlohmann::ordered_json wraps = nlohmann::ordered_json::object();

    bool hasWrap(const char* name) const { return wraps.is_object() && wraps.contains(name); }

    // Members in the stored order; optional members only when set.
    nlohmann::ordered_json toJson() const;
    // Appends exactly the text of toJson().dump(), written directly without building the
    // JSON value: the index file of 10,000 records is written with this.
    void appendJsonText(QByteArray& out) const;
    void appendJsonText(std::string& out) const;
    // VaultError (type) for a missing required member or a member of the wrong type.
    static IndexRecord fromJson(const nlohmann::ordered_json& json);

    bool operator==(const IndexRecord&) const = default;
};

} // namespace zn
