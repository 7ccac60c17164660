// The hand-written index reader against the JSON library on the same bytes: whatever the
// direct reader accepts, the library route accepts too with equal records (the direct
// reader may hand anything unusual to the library), and the writer gives back exactly the
// library's compact text of those records, which reads back unchanged.
#include "fuzz_support.h"
#include "services/vault/index_json.h"

#include <nlohmann/json.hpp>

using namespace zn;
using ojson = nlohmann::ordered_json;
using Records = QList<std::shared_ptr<IndexRecord>>;

namespace {

// The library route of the index store.
std::optional<Records> readThroughLibrary(const QByteArray& utf8)
{
    const ojson json = ojson::parse(utf8.begin(), utf8.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    Records records;
    auto items = json.find("items");
    if (items == json.end() || items->is_null())
        return records;
    if (!items->is_array())
        return std::nullopt;
    try {
        for (const ojson& item : *items)
            records.append(std::make_shared<IndexRecord>(IndexRecord::fromJson(item)));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return records;
}

QString describe(const Records& records)
{
    ojson items = ojson::array();
    for (const auto& r : records)
        items.push_back(r->toJson());
    return QString::fromStdString(items.dump());
}

bool equalRecords(const Records& a, const Records& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!(*a[i] == *b[i]))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray utf8 = fuzz::bytesOf(data, size);
    const std::optional<Records> direct = IndexJson::tryRead(utf8);
    const std::optional<Records> library = readThroughLibrary(utf8);
    if (direct) {
        fuzz::check(library.has_value(), "the direct index reader accepts what the library refuses",
                    QString::fromUtf8(utf8.left(300)));
        fuzz::check(equalRecords(*direct, *library), "index readers disagree",
                    describe(*direct) + QStringLiteral(" vs ") + describe(*library));
    }
    if (library) {
        ojson whole = ojson::object();
        whole["version"] = 1;
        whole["items"] = ojson::array();
        for (const auto& r : *library)
            whole["items"].push_back(r->toJson());
        const QByteArray written = IndexJson::write(*library);
        fuzz::check(written == QByteArray::fromStdString(whole.dump()), "the index writer differs from the library",
                    QString::fromUtf8(written.left(300)));
        // Written once, the index reads back to records that write the same text (a second
        // pass changes nothing; the first may drop what means nothing, such as an empty hint).
        const std::optional<Records> reread = readThroughLibrary(written);
        fuzz::check(reread.has_value(), "a written index does not read back", QString::fromUtf8(written.left(500)));
        fuzz::check(IndexJson::write(*reread) == written, "a written index reads back changed",
                    QString::fromUtf8(written.left(500)));
        if (const std::optional<Records> again = IndexJson::tryRead(written))
            fuzz::check(equalRecords(*again, *reread), "index readers disagree on a written index");
    }
    return 0;
}
