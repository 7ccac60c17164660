#pragma once
#include <nlohmann/json.hpp>

namespace zn {

// Copying notes into another vault (or into this one again) without sharing block ids.
struct CrossVaultTransfer {
    // A copy of a primary note JSON in which every block of doc.blocks has a new UUID
    // (root and decoration anchors follow); everything else is copied unchanged.
    // VaultError type when doc or blocks is not an object or root not a list.
    static nlohmann::ordered_json deepCopyAndReId(const nlohmann::ordered_json& primaryJson);
};

} // namespace zn
