#pragma once
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace zn {

struct BlockMergeResult {
    std::optional<nlohmann::ordered_json> mergedDoc; // nothing when local or remote has no doc
    int oneSidedChanges = 0;
    int sameChanges = 0;
    int conflictingChanges = 0;
};

// Three-way merge of two versions of a note's primary JSON, block by block, against the
// version both started from (base, may be absent). Blocks are matched by their key in
// doc.blocks; a block changed on one side wins, both-changed blocks go to the newer side
// (remote on equal times); root order, decorations and tags are merged as well.
// Pure: no I/O, inputs untouched. Wrongly typed doc/meta/updated_at throw std::runtime_error.
BlockMergeResult blockLevelMerge(const nlohmann::ordered_json* base, const nlohmann::ordered_json& local,
                                 const nlohmann::ordered_json& remote, qint64 nowMs);

} // namespace zn
