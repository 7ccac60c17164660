#include "services/vault/cross_vault_transfer.h"

#include "core/vault_error.h"

#include <QUuid>

#include <map>

namespace zn {

using ojson = nlohmann::ordered_json;

ojson CrossVaultTransfer::deepCopyAndReId(const ojson& primaryJson)
{
    ojson out = primaryJson;
    auto doc = primaryJson.find("doc");
    if (doc == primaryJson.end())
        return out;
    if (!doc->is_object())
        throw VaultError(VaultError::Kind::type, QStringLiteral("doc is not an object"));
    auto blocks = doc->find("blocks");
    if (blocks != doc->end() && !blocks->is_object())
        throw VaultError(VaultError::Kind::type, QStringLiteral("doc.blocks is not an object"));
    auto root = doc->find("root");
    if (root != doc->end() && !root->is_null() && !root->is_array())
        throw VaultError(VaultError::Kind::type, QStringLiteral("doc.root is not a list"));

    std::map<std::string, std::string> renamed;
    ojson newDoc = *doc;
    if (blocks != doc->end()) {
        ojson newBlocks = ojson::object();
        for (auto it = blocks->begin(); it != blocks->end(); ++it) {
            const std::string id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
            renamed[it.key()] = id;
            ojson block = it.value();
            if (block.is_object())
                block["id"] = id;
            newBlocks[id] = std::move(block);
        }
        newDoc["blocks"] = std::move(newBlocks);
    }
    if (root != doc->end() && root->is_array()) {
        ojson newRoot = ojson::array();
        for (const ojson& entry : *root) {
            if (entry.is_string()) {
                auto hit = renamed.find(entry.get<std::string>());
                newRoot.push_back(hit != renamed.end() ? ojson(hit->second) : entry);
            } else {
                newRoot.push_back(entry);
            }
        }
        newDoc["root"] = std::move(newRoot);
    }
    out["doc"] = std::move(newDoc);

    auto meta = out.find("meta");
    if (!renamed.empty() && meta != out.end() && meta->is_object()) {
        auto decorations = meta->find("decorations");
        if (decorations != meta->end() && decorations->is_array()) {
            ojson list = ojson::array();
            for (const ojson& d : *decorations) {
                if (!d.is_object())
                    continue;
                ojson copy = d;
                auto anchor = copy.find("anchor");
                if (anchor != copy.end() && anchor->is_object()) {
                    auto bid = anchor->find("block_id");
                    if (bid != anchor->end() && bid->is_string()) {
                        auto hit = renamed.find(bid->get<std::string>());
                        if (hit != renamed.end())
                            (*anchor)["block_id"] = hit->second;
                    }
                }
                list.push_back(std::move(copy));
            }
            (*meta)["decorations"] = std::move(list);
        }
    }
    return out;
}

} // namespace zn
