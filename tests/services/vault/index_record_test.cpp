#include "services/vault/index_record.h"
#include "core/vault_error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zn;
using ojson = nlohmann::ordered_json;

namespace {
ojson base()
{
    return ojson::parse(R"({"id":"n1","title":"T","tags":["a"],"created":1,"updated":2,"wraps":{"mk":{"ct":"","nonce":"","mac":""}}})");
}
std::vector<std::string> keysOf(const ojson& j)
{
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.push_back(it.key());
    return keys;
}
} // namespace

TEST(IndexRecord, ReadsLenientlyWhereTheFormatAllows)
{
    ojson j = base();
    j["pinned"] = "yes";
    j["origin"] = 42;
    j["created"] = 1700000000123.9;
    j["aliases"] = ojson::array({"x", 5});
    const IndexRecord r = IndexRecord::fromJson(j);
    EXPECT_EQ(r.kind, QStringLiteral("note"));
    EXPECT_FALSE(r.pinned);
    EXPECT_FALSE(r.origin.has_value());
    EXPECT_EQ(r.createdMs, 1700000000123);
    EXPECT_EQ(r.aliases, (QStringList{QStringLiteral("x"), QStringLiteral("5")}));

    j["origin"] = "";
    EXPECT_FALSE(IndexRecord::fromJson(j).origin.has_value());
    j["wraps"]["np"] = ojson::object();
    j["has_np"] = false;
    const IndexRecord np = IndexRecord::fromJson(j);
    EXPECT_TRUE(np.hasNp);
    EXPECT_EQ(np.toJson()["has_np"], true);
}

TEST(IndexRecord, NumbersNoWholeNumberHoldsReadAsZero)
{
    std::vector<ojson> hostile;
    for (const char* text : {"1e300", "-1e300", "1.8e19", "9.3e18", "-9.3e18"})
        hostile.push_back(ojson::parse(text));
    for (double d : {double(NAN), double(INFINITY), -double(INFINITY)})
        hostile.push_back(d);
    for (const ojson& n : hostile) {
        ojson j = base();
        j["created"] = n;
        j["updated"] = n;
        j["due_date"] = n;
        const IndexRecord r = IndexRecord::fromJson(j);
        EXPECT_EQ(r.createdMs, 0) << n.dump();
        EXPECT_EQ(r.updatedMs, 0) << n.dump();
    }
    ojson j = base();
    j["created"] = 9.2e18; // still a whole number of qint64
    EXPECT_EQ(IndexRecord::fromJson(j).createdMs, 9200000000000000000LL);
    j["created"] = ojson::parse("18446744073709551615");
    EXPECT_EQ(IndexRecord::fromJson(j).createdMs, std::numeric_limits<qint64>::max());
}

TEST(IndexRecord, RefusesMissingOrMistypedMembers)
{
    const std::vector<std::function<void(ojson&)>> breaks = {
        [](ojson& j) { j.erase("created"); },
        [](ojson& j) { j.erase("id"); },
        [](ojson& j) { j["title"] = 3; },
        [](ojson& j) { j["kind"] = 3; },
        [](ojson& j) { j["due_date"] = "soon"; },
        [](ojson& j) { j["tags"] = "a"; },
        [](ojson& j) { j["wraps"]["mk"] = "x"; },
        [](ojson& j) { j["task_status"] = ojson::array(); },
    };
    for (size_t i = 0; i < breaks.size(); ++i) {
        ojson j = base();
        breaks[i](j);
        try {
            IndexRecord::fromJson(j);
            ADD_FAILURE() << "case " << i;
        } catch (const VaultError& e) {
            EXPECT_EQ(e.kind(), VaultError::Kind::type) << "case " << i;
        }
    }
}

TEST(IndexRecord, WritesMembersInStoredOrder)
{
    IndexRecord r = IndexRecord::fromJson(base());
    EXPECT_EQ(keysOf(r.toJson()), (std::vector<std::string>{"id", "kind", "title", "tags", "pinned", "hidden", "has_np",
                                                             "created", "updated", "wraps", "trashed"}));
    r.aliases = {QStringLiteral("al")};
    r.npHint = QStringLiteral("hint");
    r.dueDateMs = 5;
    r.taskPriority = QStringLiteral("high");
    r.titleUpdatedMs = 7;
    r.isDeck = true;
    r.origin = QStringLiteral("import");
    EXPECT_EQ(keysOf(r.toJson()),
              (std::vector<std::string>{"id", "kind", "title", "aliases", "tags", "pinned", "hidden", "has_np", "np_hint",
                                        "created", "updated", "wraps", "trashed", "due_date", "task_priority",
                                        "title_updated", "is_deck", "origin"}));
    EXPECT_EQ(IndexRecord::fromJson(r.toJson()), r);
}
