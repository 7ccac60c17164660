#pragma once
#include "services/vault/index_record.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <memory>
#include <optional>

namespace zn {

// The JSON text of the vault index, {"version":1,"items":[record, ...]}, written and read
// without building a JSON value for the whole index (a value of 10,000 records costs
// more than the encryption of the file).
// write() gives exactly the bytes of the ordered_json value dumped compactly.
// tryRead() takes the well-formed common case directly and gives nothing for anything
// else (a syntax error, an unexpected type, a duplicate member, a float, a nested value it
// does not follow): the caller then reads the text with the JSON library, which also
// words the error. Whatever it returns equals what the library route returns.
// Stateless and thread-safe.
struct IndexJson {
    static QByteArray write(const QList<std::shared_ptr<IndexRecord>>& records);
    static std::optional<QList<std::shared_ptr<IndexRecord>>> tryRead(QByteArrayView utf8);
};

} // namespace zn
