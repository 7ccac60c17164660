#include "core/sync/block_level_merge.h"

#include "utils/json_number.h"
#include "utils/utf16_order.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace zn {

using nlohmann::ordered_json;

namespace {

using Members = std::vector<std::pair<const std::string, ordered_json>>;

void appendMember(ordered_json& obj, const std::string& key, ordered_json value)
{
    obj.get_ref<ordered_json::object_t&>().Members::emplace_back(key, std::move(value));
}

std::string compact(const ordered_json& v) { return v.dump(-1, ' ', false, ordered_json::error_handler_t::replace); }

// Top level sorted, "id" left out; nested members keep their order.
std::string canonicalBlock(const ordered_json& block)
{
    std::vector<const Members::value_type*> members;
    for (const auto& kv : block.get_ref<const ordered_json::object_t&>())
        if (kv.first != "id")
            members.push_back(&kv);
    std::sort(members.begin(), members.end(), [](auto* l, auto* r) { return utf16Less(l->first, r->first); });
    ordered_json out = ordered_json::object();
    for (const auto* kv : members)
        appendMember(out, kv->first, kv->second);
    return compact(out);
}

ordered_json sortDeep(const ordered_json& v)
{
    if (v.is_object()) {
        std::vector<const Members::value_type*> members;
        for (const auto& kv : v.get_ref<const ordered_json::object_t&>())
            members.push_back(&kv);
        std::sort(members.begin(), members.end(), [](auto* l, auto* r) { return utf16Less(l->first, r->first); });
        ordered_json out = ordered_json::object();
        for (const auto* kv : members)
            appendMember(out, kv->first, sortDeep(kv->second));
        return out;
    }
    if (v.is_array()) {
        ordered_json out = ordered_json::array();
        for (const auto& el : v)
            out.push_back(sortDeep(el));
        return out;
    }
    return v;
}

std::string canonicalDecoration(const ordered_json& deco)
{
    ordered_json copy = deco;
    copy.erase("id");
    return compact(sortDeep(copy));
}

struct Side {
    std::vector<std::string> order;                          // block ids in map order
    std::unordered_map<std::string, const ordered_json*> blocks;
    std::vector<std::string> root;
    mutable std::unordered_map<std::string, std::string> canon;

    const std::string& canonOf(const std::string& id) const
    {
        auto it = canon.find(id);
        if (it == canon.end())
            it = canon.emplace(id, canonicalBlock(*blocks.at(id))).first;
        return it->second;
    }
    const ordered_json* get(const std::string& id) const
    {
        auto it = blocks.find(id);
        return it == blocks.end() ? nullptr : it->second;
    }
};

std::string asText(const ordered_json& v) { return v.is_string() ? v.get<std::string>() : compact(v); }

Side extract(const ordered_json* doc)
{
    Side s;
    if (!doc)
        return s;
    if (auto b = doc->find("blocks"); b != doc->end() && b->is_object()) {
        for (const auto& kv : b->get_ref<const ordered_json::object_t&>()) {
            if (!kv.second.is_object())
                continue;
            if (!s.blocks.count(kv.first))
                s.order.push_back(kv.first);
            s.blocks[kv.first] = &kv.second;
        }
    }
    if (auto r = doc->find("root"); r != doc->end() && r->is_array())
        for (const auto& el : *r)
            s.root.push_back(asText(el));
    return s;
}

const ordered_json* docOf(const ordered_json& document)
{
    if (!document.is_object())
        return nullptr;
    auto it = document.find("doc");
    if (it == document.end() || it->is_null())
        return nullptr;
    if (!it->is_object())
        throw std::runtime_error("doc is not an object");
    return &*it;
}

qint64 numberField(const ordered_json& obj, const char* key, bool* present)
{
    *present = false;
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        return 0;
    if (!it->is_number())
        throw std::runtime_error(std::string(key) + " is not a number");
    const std::optional<qint64> value = jsonWholeNumber(*it);
    if (!value)
        throw std::runtime_error(std::string(key) + " is not a whole number in range");
    *present = true;
    return *value;
}

qint64 sideTimestamp(const ordered_json& document)
{
    bool hasTop = false, hasMeta = false;
    const qint64 top = numberField(document, "updated_at", &hasTop);
    qint64 metaTs = top;
    if (auto m = document.find("meta"); m != document.end() && !m->is_null()) {
        if (!m->is_object())
            throw std::runtime_error("meta is not an object");
        const qint64 v = numberField(*m, "updated_at", &hasMeta);
        if (hasMeta)
            metaTs = v;
    }
    return std::max(top, metaTs);
}

std::optional<std::vector<const ordered_json*>> metaDecorations(const ordered_json* document)
{
    if (!document || !document->is_object())
        return std::nullopt;
    auto m = document->find("meta");
    if (m == document->end() || !m->is_object())
        return std::nullopt;
    auto d = m->find("decorations");
    if (d == m->end() || !d->is_array())
        return std::nullopt;
    std::vector<const ordered_json*> out;
    for (const auto& el : *d)
        out.push_back(&el);
    return out;
}

struct DecoIndex {
    std::vector<std::string> order;
    std::unordered_map<std::string, const ordered_json*> byId;
    const ordered_json* get(const std::string& id) const
    {
        auto it = byId.find(id);
        return it == byId.end() ? nullptr : it->second;
    }
};

DecoIndex indexDecorations(const std::optional<std::vector<const ordered_json*>>& list)
{
    DecoIndex idx;
    if (!list)
        return idx;
    for (const auto* d : *list) {
        if (!d->is_object())
            continue;
        auto id = d->find("id");
        if (id == d->end() || !id->is_string())
            continue;
        const std::string key = id->get<std::string>();
        if (!idx.byId.count(key))
            idx.order.push_back(key);
        idx.byId[key] = d;
    }
    return idx;
}

std::optional<ordered_json> mergeDecorations(const std::optional<std::vector<const ordered_json*>>& b,
                                             const std::optional<std::vector<const ordered_json*>>& l,
                                             const std::optional<std::vector<const ordered_json*>>& r,
                                             bool remoteWins)
{
    if (!b && !l && !r)
        return std::nullopt;
    const DecoIndex B = indexDecorations(b), L = indexDecorations(l), R = indexDecorations(r);
    const DecoIndex& W = remoteWins ? R : L;
    const DecoIndex& X = remoteWins ? L : R;
    std::vector<std::string> order;
    std::unordered_set<std::string> seen;
    for (const auto* list : {&W.order, &X.order, &B.order})
        for (const auto& id : *list)
            if (seen.insert(id).second)
                order.push_back(id);
    ordered_json out = ordered_json::array();
    for (const auto& id : order) {
        const ordered_json* lv = L.get(id);
        const ordered_json* rv = R.get(id);
        const ordered_json* bv = B.get(id);
        const ordered_json* pick = nullptr;
        if (lv && rv) {
            const std::string lc = canonicalDecoration(*lv), rc = canonicalDecoration(*rv);
            if (lc == rc) {
                pick = lv;
            } else if (bv) {
                const std::string bc = canonicalDecoration(*bv);
                const bool lChanged = lc != bc, rChanged = rc != bc;
                if (!lChanged && rChanged)
                    pick = rv;
                else if (lChanged && !rChanged)
                    pick = lv;
                else
                    pick = remoteWins ? rv : lv;
            } else {
                pick = remoteWins ? rv : lv;
            }
        } else if (lv) {
            if (!bv || canonicalDecoration(*lv) != canonicalDecoration(*bv))
                pick = lv;
        } else if (rv) {
            if (!bv || canonicalDecoration(*rv) != canonicalDecoration(*bv))
                pick = rv;
        }
        if (pick)
            out.push_back(*pick);
    }
    return out;
}

std::optional<ordered_json> mergeTagsField(const ordered_json* w, const ordered_json* l)
{
    auto textUnion = [](const ordered_json& a, const ordered_json& b) {
        ordered_json out = ordered_json::array();
        std::unordered_set<std::string> seen;
        for (const auto* arr : {&a, &b})
            if (arr->is_array())
                for (const auto& el : *arr) {
                    const std::string t = asText(el);
                    if (seen.insert(t).second)
                        out.push_back(t);
                }
        return out;
    };
    if (!w)
        return l ? std::optional(*l) : std::nullopt;
    if (!l)
        return std::nullopt;
    if (w->is_array() && l->is_array())
        return textUnion(*w, *l);
    if (!w->is_object() || !l->is_object())
        return std::nullopt;
    ordered_json out = *w;
    const bool wA = w->contains("assignments") && (*w)["assignments"].is_array();
    const bool lA = l->contains("assignments") && (*l)["assignments"].is_array();
    const bool anyTagIds = w->contains("tag_ids") || l->contains("tag_ids");
    static const ordered_json emptyArr = ordered_json::array();
    if (!wA && !lA) {
        if (anyTagIds)
            out["tag_ids"] = textUnion(w->contains("tag_ids") ? (*w)["tag_ids"] : emptyArr,
                                       l->contains("tag_ids") ? (*l)["tag_ids"] : emptyArr);
        return out;
    }
    ordered_json merged = ordered_json::array();
    std::unordered_set<std::string> taken;
    for (const auto* side : {w, l}) {
        if (!side->contains("assignments") || !(*side)["assignments"].is_array())
            continue;
        for (const auto& a : (*side)["assignments"]) {
            std::string id;
            if (a.is_object() && a.contains("tag_id") && a["tag_id"].is_string())
                id = a["tag_id"].get<std::string>();
            if (!id.empty() && !taken.insert(id).second)
                continue;
            merged.push_back(a);
        }
    }
    out["assignments"] = merged;
    if (anyTagIds) {
        ordered_json ids = ordered_json::array();
        for (const auto& a : merged)
            if (a.is_object() && a.contains("tag_id") && a["tag_id"].is_string())
                ids.push_back(a["tag_id"]);
        out["tag_ids"] = ids;
    }
    return out;
}

} // namespace

BlockMergeResult blockLevelMerge(const ordered_json* base, const ordered_json& local, const ordered_json& remote,
                                 qint64 nowMs)
{
    BlockMergeResult result;
    const ordered_json* localDoc = docOf(local);
    const ordered_json* remoteDoc = docOf(remote);
    if (!localDoc || !remoteDoc)
        return result;
    const ordered_json* baseDoc = base ? docOf(*base) : nullptr;

    const Side L = extract(localDoc), R = extract(remoteDoc), B = extract(baseDoc);
    const qint64 localTs = sideTimestamp(local), remoteTs = sideTimestamp(remote);
    const bool remoteWins = remoteTs >= localTs;
    const ordered_json& winner = remoteWins ? remote : local;
    const Side& W = remoteWins ? R : L;
    const Side& X = remoteWins ? L : R;

    std::vector<std::string> candidates;
    std::unordered_set<std::string> seen;
    for (const auto* side : {&L, &R, &B})
        for (const auto& id : side->order)
            if (seen.insert(id).second)
                candidates.push_back(id);

    ordered_json mergedBlocks = ordered_json::object();
    std::unordered_set<std::string> kept;
    auto keep = [&](const std::string& id, const ordered_json& block) {
        appendMember(mergedBlocks, id, block);
        kept.insert(id);
    };
    for (const auto& id : candidates) {
        const ordered_json* lb = L.get(id);
        const ordered_json* rb = R.get(id);
        const ordered_json* bb = B.get(id);
        if (!lb && !rb)
            continue;
        if (lb && rb) {
            const std::string& lc = L.canonOf(id);
            const std::string& rc = R.canonOf(id);
            if (lc == rc) {
                if (bb && B.canonOf(id) != lc)
                    ++result.sameChanges;
                keep(id, *lb);
            } else if (bb) {
                const std::string& bc = B.canonOf(id);
                const bool lChanged = lc != bc, rChanged = rc != bc;
                if (!lChanged && rChanged) {
                    keep(id, *rb);
                    ++result.oneSidedChanges;
                } else if (lChanged && !rChanged) {
                    keep(id, *lb);
                    ++result.oneSidedChanges;
                } else {
                    keep(id, remoteWins ? *rb : *lb);
                    ++result.conflictingChanges;
                }
            } else {
                keep(id, remoteWins ? *rb : *lb);
                ++result.conflictingChanges;
            }
            continue;
        }
        const Side& S = lb ? L : R;
        const ordered_json* sb = lb ? lb : rb;
        if (!bb) {
            keep(id, *sb);
        } else if (S.canonOf(id) != B.canonOf(id)) {
            keep(id, *sb); // edited here, deleted there: the edit survives
            ++result.oneSidedChanges;
        }
    }

    // Root order: the winner's, with the loser's surviving ids slotted in after their
    // nearest earlier neighbour.
    std::vector<std::string> root;
    std::unordered_set<std::string> inRoot;
    for (const auto& id : W.root)
        if (kept.count(id) && inRoot.insert(id).second)
            root.push_back(id);
    for (size_t i = 0; i < X.root.size(); ++i) {
        const std::string& id = X.root[i];
        if (!kept.count(id) || inRoot.count(id))
            continue;
        auto pos = root.end();
        for (size_t j = i; j-- > 0;) {
            if (inRoot.count(X.root[j])) {
                pos = std::find(root.begin(), root.end(), X.root[j]) + 1;
                break;
            }
        }
        root.insert(pos, id);
        inRoot.insert(id);
    }

    std::optional<ordered_json> decorations;
    if (base) {
        decorations = mergeDecorations(metaDecorations(base), metaDecorations(&local), metaDecorations(&remote), remoteWins);
        if (decorations) {
            for (const auto& deco : *decorations) {
                if (!deco.is_object() || !deco.contains("anchor") || !deco["anchor"].is_object())
                    continue;
                const auto& anchor = deco["anchor"];
                if (anchor.contains("rel") && anchor["rel"].is_string() && anchor["rel"].get<std::string>() == "free")
                    continue;
                if (!anchor.contains("block_id") || !anchor["block_id"].is_string())
                    continue;
                const std::string blockId = anchor["block_id"].get<std::string>();
                if (kept.count(blockId))
                    continue;
                const ordered_json* restored = R.get(blockId);
                if (!restored) restored = L.get(blockId);
                if (!restored) restored = B.get(blockId);
                if (!restored)
                    continue;
                keep(blockId, *restored);
                if (inRoot.count(blockId))
                    continue;
                auto basePos = std::find(B.root.begin(), B.root.end(), blockId);
                if (basePos == B.root.end()) {
                    root.push_back(blockId);
                } else {
                    auto pos = root.begin();
                    for (auto it = basePos; it != B.root.begin();) {
                        --it;
                        if (inRoot.count(*it)) {
                            pos = std::find(root.begin(), root.end(), *it) + 1;
                            break;
                        }
                    }
                    root.insert(pos, blockId);
                }
                inRoot.insert(blockId);
            }
        }
    }

    ordered_json mergedDoc = *(remoteWins ? remoteDoc : localDoc);
    ordered_json rootJson = ordered_json::array();
    for (const auto& id : root)
        rootJson.push_back(id);
    mergedDoc["root"] = std::move(rootJson);
    mergedDoc["blocks"] = std::move(mergedBlocks);

    ordered_json out = winner;
    out["doc"] = std::move(mergedDoc);
    const ordered_json& loser = remoteWins ? local : remote;
    const ordered_json* wTags = winner.contains("tags") ? &winner["tags"] : nullptr;
    const ordered_json* lTags = loser.contains("tags") ? &loser["tags"] : nullptr;
    if (auto tags = mergeTagsField(wTags, lTags))
        out["tags"] = *tags;
    ordered_json meta = winner.contains("meta") && winner["meta"].is_object() ? winner["meta"] : ordered_json::object();
    if (decorations) {
        if (decorations->empty())
            meta.erase("decorations");
        else
            meta["decorations"] = *decorations;
    }
    meta["updated_at"] = nowMs;
    out["meta"] = std::move(meta);
    out.erase("updated_at");
    result.mergedDoc = std::move(out);
    return result;
}

} // namespace zn
