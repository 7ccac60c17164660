#pragma once
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

namespace zn {

enum class TagSuggestionState { proposed, accepted, rejected, expired, superseded };
enum class DomainSource { ai, rule, user };
enum class InferredEdgeState { pending, active, fading };
enum class TagSaveFailureKind { locked, undecryptable, io };
enum class TagUpdateType { tagCreated, tagUpdated, tagDeleted, styleUpdated, suggestionDismissed };

// A tag document that cannot be read: a present member of the wrong JSON type.
class TagFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One tag of the vault. Live while deletedAt is unset; in the recycle bin otherwise.
struct TagNode {
    QString tagId;
    QString name;
    QStringList parents; // manual parents; the first is the primary one
    std::optional<QString> styleId;
    std::optional<qint64> createdAt;
    std::optional<qint64> lastUsedAt;
    QStringList aliases;
    std::optional<QString> description;
    std::optional<qint64> deletedAt;
    std::optional<qint64> sortOrder;

    bool isLive() const { return !deletedAt; }

    // The changes copyWith may make; the clear flags win over a value.
    struct Changes {
        std::optional<QStringList> aliases;
        std::optional<QString> description;
        std::optional<qint64> lastUsedAt;
        std::optional<qint64> deletedAt;
        std::optional<qint64> sortOrder;
        bool clearDescription = false;
        bool clearDeletedAt = false;
        bool clearSortOrder = false;
    };
    TagNode copyWith(const Changes& changes) const;

    nlohmann::ordered_json toJson() const;
    // Throws TagFormatError for a present member of the wrong type ("parents" and
    // "aliases" excepted: those drop what is not a list of texts).
    static TagNode fromJson(const nlohmann::ordered_json& obj);

    bool operator==(const TagNode&) const = default;
};

QString inferredEdgeStateName(InferredEdgeState state);
std::optional<InferredEdgeState> inferredEdgeStateFromName(const std::string& name);

} // namespace zn
