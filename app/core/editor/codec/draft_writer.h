#pragma once
#include "core/editor/codec/json_variant.h"
#include "core/editor/mutable_document.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zn {

// Format constants of the draft document JSON.
namespace draft_format {
inline constexpr const char* format = "duzovu.draft";
inline constexpr int schemaVersion = 1;
inline constexpr const char* payloadKind = "blocks_v1_sub";
} // namespace draft_format

// What one assembly hands the host: the draft JSON text (compact, UTF-8) and the same
// draft as a map. The text is the authority; map() decodes to an equal value and is built
// only when asked for, from the blocks the text was made of.
struct DraftPayload {
    std::string json;
    qint64 updatedAt = 0;
    QStringList root;
    std::vector<std::shared_ptr<const OrderedJson>> blocks; // in root order

    OrderedJson map() const;
    // The map's "doc" entry alone ({"root": [...], "blocks": {...}}), built in one pass.
    OrderedJson docMap() const;
    // The text of the "doc" entry inside json: every draft text puts "doc" last.
    std::string_view docJson() const;
};

// Turns an editor document into the draft document JSON, incrementally.
//
// The writer keeps, per node id, the node it last serialised, a fingerprint of that node
// and the block's JSON text. An assembly re-serialises only nodes that are new objects
// with a changed fingerprint (nodes are immutable, so the same object is the same block)
// and concatenates the cached block texts. Fingerprints cover every value the serialiser
// writes, including the document's reminder and list start number registries, so an
// unforced assembly always yields the same blocks as a forced one. One writer serves one
// document: its cache is keyed by node id.
//
// The virtual header and footer are never written. An assembly that would repeat the
// last draft returns none; reset() forgets everything (the next assembly returns a draft).
// UI thread only; an assembly must not run during a document change.
class DraftWriter {
public:
    using ClockMs = std::function<qint64()>;
    explicit DraftWriter(ClockMs nowMs = {});

    // force re-serialises every node. None when nothing changed since the last draft or
    // when the document holds no writable node.
    std::optional<DraftPayload> assemble(const MutableDocument& document, bool force = false);
    // The nodes of a document with that document's registries.
    std::optional<DraftPayload> assemble(const QList<NodePtr>& nodes, const ListTaskRegistries& registries,
                                         bool force = false);
    // An explicit emit: re-serialises only what changed, like an unforced assembly, but hands
    // out a draft even when it repeats the last one. None only without a writable node.
    std::optional<DraftPayload> assembleNow(const MutableDocument& document);
    std::optional<DraftPayload> assembleNow(const QList<NodePtr>& nodes, const ListTaskRegistries& registries);
    void reset();

    // The ids the cache holds (tests check that removed nodes leave it).
    QStringList cachedIds() const;
    // Nodes serialised by the last assembly (0 when every block came from the cache).
    int lastSerialisedCount() const { return _lastSerialised; }

    // The block of one node, or none for nodes that are not written; registries are those
    // of the node's document.
    static std::optional<OrderedJson> serializeNodeToBlock(const DocumentNode& node, const ListTaskRegistries& registries);
    static size_t nodeFingerprint(const DocumentNode& node);
    static size_t attrTextSpansHash(const AttributedText& text);

private:
    struct Entry {
        NodePtr node;
        size_t fingerprint = 0;
        size_t ext = 0; // reminder and start number registries
        std::shared_ptr<const OrderedJson> block;
        std::string json;
        std::string idJson;
    };

    std::optional<DraftPayload> assembleImpl(const QList<NodePtr>& nodes, const ListTaskRegistries& registries,
                                             bool force, bool emitUnchanged);

    ClockMs _nowMs;
    std::unordered_map<QString, Entry> _cache; // node-based: entry addresses stay put
    QStringList _previousIds;
    size_t _lastDraftHash = 0;
    int _lastSerialised = 0;
};

} // namespace zn
