#include "services/vault/index_json.h"
#include "core/vault_error.h"

#include <gtest/gtest.h>

#include <optional>

using namespace zn;
using ojson = nlohmann::ordered_json;

namespace {

IndexRecord plainRecord()
{
    IndexRecord r;
    r.id = QStringLiteral("n1");
    r.title = QStringLiteral("Title");
    r.tags = {QStringLiteral("a")};
    r.createdMs = 1700000000000;
    r.updatedMs = 1700000000001;
    r.wraps["mk"] = {{"ct", "Y3Q="}, {"nonce", "bm9uY2U="}, {"mac", "bWFj"}};
    return r;
}

// Records that exercise every member, text escapes, non-ASCII text and odd wrap contents.
std::vector<IndexRecord> recordTable()
{
    std::vector<IndexRecord> t;
    t.push_back(IndexRecord{});
    t.push_back(plainRecord());

    IndexRecord full = plainRecord();
    full.kind = QStringLiteral("canvas");
    full.title = QString::fromUtf8("笔记 \"quoted\" back\\slash /slash \b\f\n\r\t \x01\x1f\x7f é 😀");
    full.aliases = {QStringLiteral("alias"), QString()};
    full.tags = {};
    full.pinned = full.hidden = full.trashed = full.isDeck = true;
    full.hasNp = true;
    full.npHint = QStringLiteral("hint");
    full.createdMs = std::numeric_limits<qint64>::min();
    full.updatedMs = std::numeric_limits<qint64>::max();
    full.dueDateMs = -1;
    full.reminderMinutesBefore = 0;
    full.remindAtMs = 5;
    full.remindFiredMs = 6;
    full.recurringPattern = QString(); // set but empty: still written
    full.recurringEndMs = 7;
    full.recurringDays = QStringLiteral("1,3");
    full.taskStatus = QStringLiteral("todo");
    full.taskPriority = QStringLiteral("high");
    full.titleUpdatedMs = 8;
    full.origin = QStringLiteral("import");
    t.push_back(full);

    IndexRecord loneSurrogate = plainRecord();
    loneSurrogate.title = QString(QChar(0xD800)) + QStringLiteral("x");
    loneSurrogate.id = QString(QChar(0xDC00));
    t.push_back(loneSurrogate);

    IndexRecord emptyOptionals = plainRecord();
    emptyOptionals.npHint = QString();
    emptyOptionals.origin = QString();
    t.push_back(emptyOptionals);

    IndexRecord oddWraps = plainRecord();
    oddWraps.wraps["np"] = ojson::parse(
        R"({"f":1.5,"u":18446744073709551615,"i":-3,"n":null,"b":false,"a":[1,"x",[],{}],"k\"ey":"\u0001\u00e9","o":{"e":{}}})");
    oddWraps.wraps["é"] = ojson::object();
    t.push_back(oddWraps);

    IndexRecord notAnObject = plainRecord();
    notAnObject.wraps = ojson::array({1, 2});
    t.push_back(notAnObject);
    return t;
}

// What the index reader of the JSON library route gives: the records, or the error kind.
struct LibraryResult {
    std::vector<IndexRecord> records;
    std::optional<VaultError::Kind> error;
};

LibraryResult viaLibrary(const std::string& text)
{
    LibraryResult out;
    const ojson json = ojson::parse(text, nullptr, false);
    if (json.is_discarded()) {
        out.error = VaultError::Kind::format;
        return out;
    }
    try {
        if (!json.is_object())
            throw VaultError(VaultError::Kind::type, QStringLiteral("not an object"));
        auto items = json.find("items");
        if (items != json.end() && !items->is_null()) {
            if (!items->is_array())
                throw VaultError(VaultError::Kind::type, QStringLiteral("not a list"));
            for (const ojson& item : *items)
                out.records.push_back(IndexRecord::fromJson(item));
        }
    } catch (const VaultError& e) {
        out.error = e.kind();
    }
    return out;
}

QList<std::shared_ptr<IndexRecord>> shared(const std::vector<IndexRecord>& records)
{
    QList<std::shared_ptr<IndexRecord>> out;
    for (const IndexRecord& r : records)
        out.append(std::make_shared<IndexRecord>(r));
    return out;
}

std::string written(const std::vector<IndexRecord>& records)
{
    return IndexJson::write(shared(records)).toStdString();
}

std::vector<IndexRecord> values(const QList<std::shared_ptr<IndexRecord>>& list)
{
    std::vector<IndexRecord> out;
    for (const auto& r : list)
        out.push_back(*r);
    return out;
}

} // namespace

TEST(IndexJson, WriterGivesTheBytesOfTheJsonLibrary)
{
    const std::vector<IndexRecord> table = recordTable();
    for (size_t i = 0; i < table.size(); ++i) {
        std::string direct;
        table[i].appendJsonText(direct);
        EXPECT_EQ(direct, table[i].toJson().dump()) << "record " << i;
    }
    ojson items = ojson::array();
    for (const IndexRecord& r : table)
        items.push_back(r.toJson());
    const ojson index = {{"version", 1}, {"items", items}};
    EXPECT_EQ(written(table), index.dump());
    EXPECT_EQ(written({}), R"({"version":1,"items":[]})");

    // Text that is not UTF-8 inside a wrap is refused as the library refuses it.
    IndexRecord bad = plainRecord();
    bad.wraps["mk"]["ct"] = std::string("\xff\xfe");
    std::string out;
    EXPECT_THROW(bad.appendJsonText(out), nlohmann::json::type_error);
}

TEST(IndexJson, ReaderMatchesTheJsonLibraryOrStandsAside)
{
    std::vector<IndexRecord> table = recordTable();
    table.erase(table.begin() + 5); // its wraps hold floats and a 20-digit number
    const std::string rec = plainRecord().toJson().dump();
    // One record inside an index; title and created come from the case.
    auto item = [](const std::string& members) {
        return R"({"items":[{"id":"n1","tags":["a"],"updated":2,"wraps":{"mk":{"ct":"Y3Q="}})" + members + "}]}";
    };
    const std::string ok = R"(,"title":"t","created":1)";
    struct Case {
        std::string text;
        bool direct; // read directly, not handed to the library
    };
    const std::vector<Case> cases = {
        {written(table), true},
        {written(recordTable()), false},
        {R"({"version":1,"items":[]})", true},
        {R"({"items":null})", true},
        {"{}", true},
        {" \n\t{\r\"items\" : [ " + rec + " , " + rec + " ] } \n", true},
        {R"({"\u0069tems":[)" + rec + "]}", true},
        {R"({"version":{"deep":[1,2.5e3,-0,true,null,"s"]},"items":[)" + rec + "]}", true},
        {item(ok + R"(,"extra":{"a":[{}],"b":1E+2})"), true},
        {item(R"(,"kind":"note","title":"\ud83d\ude00 \u00e9\n\"\/","created":-0)"), true},
        {item(R"(,"title":"t","created":1,"wraps":{"mk":{"ct":"1"},"x":{"n":-5,"u":7},"mk":{"ct":"2"}})"), false},
        {item(ok + R"(,"origin":"","np_hint":"","aliases":[],"kind":"")"), true},
        {R"({"items":[{"id":"n","title":"t","created":1,"updated":2,"wraps":{"mk":{"ct":"1"},"x":{"n":-5,"u":7},"mk":{"ct":"2"}}}]})",
         true},
        {item(R"(,"title":"t","created":999999999999999999)"), true},
        {item(ok + R"(,"extra":[1e-400,-0.0e-999])"), true},
        // Left to the library: repeated members, floats, big numbers, other types, nulls.
        {item(ok + R"(,"title":"second")"), false},
        {R"({"items":[],"items":[)" + rec + "]}", false},
        {item(R"(,"title":"t","created":1700000000123.9)"), false},
        {item(R"(,"title":"t","created":9999999999999999999)"), false},
        {item(R"(,"title":"t","created":123456789012345678901234)"), false},
        {item(ok + R"(,"pinned":"yes","kind":null)"), false},
        {item(ok + R"(,"aliases":["a",5,{"b":1}])"), false},
        {item(ok + R"(,"np_hint":null)"), false},
        {"\xEF\xBB\xBF" R"({"items":[]})", false},
        {std::string(R"({"items":[]})") + '\0' + "tail", false},
        // Errors, worded by the library.
        {R"({"items":[{"id":"n","title":"t","created":1,"updated":2,"wraps":{"mk":"x"}}]})", false},
        {item(R"(,"title":"t")"), false},
        {R"({"items":{}})", false},
        {R"({"items":[1]})", false},
        {"[]", false},
        {R"({"items":[]} x)", false},
        {R"({"items":[],})", false},
        {item(R"(,"created":1,"title":"\ud800")"), false},
        {item(R"(,"created":1,"title":"\udc00\ud800")"), false},
        {item(R"(,"created":1,"title":"\x")"), false},
        {item(",\"created\":1,\"title\":\"\xC0\xAF\""), false},
        {item(",\"created\":1,\"title\":\"\xED\xA0\x80\""), false},
        {item(",\"created\":1,\"title\":\"a\tb\""), false},
        {item(ok + R"(,"extra":1e309)"), false},
        {R"({"version":[-1.5E+400],"items":[]})", false},
        {item(ok + R"(,"extra":1)" + std::string(400, '0')), false},
        {item(R"(,"title":"t","created":01)"), false},
        {item(R"(,"title":"t","created":1.)"), false},
        {item(R"(,"title":"t","created":-)"), false},
        {item(ok + R"(,"pinned":tru)"), false},
        {R"({"items":[)" + rec, false},
        {"", false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const LibraryResult expected = viaLibrary(c.text);
        const auto direct = IndexJson::tryRead(QByteArrayView(c.text.data(), qsizetype(c.text.size())));
        EXPECT_EQ(direct.has_value(), c.direct) << "case " << i;
        if (direct) {
            EXPECT_FALSE(expected.error.has_value()) << "case " << i;
            EXPECT_EQ(values(*direct), expected.records) << "case " << i;
        }
    }
    // The table comes back as the library reads it.
    const auto back = IndexJson::tryRead(QByteArrayView(cases[0].text.data(), qsizetype(cases[0].text.size())));
    ASSERT_TRUE(back.has_value());
    for (IndexRecord& r : table)
        r = IndexRecord::fromJson(r.toJson());
    EXPECT_EQ(values(*back), table);
}
