#pragma once
#include "core/editor/document_node.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>

namespace zn {

// One link of the footer: the other note, its title (its id when it is not in the note
// list), the block the link targets, and whether the note exists.
struct BacklinkEntry {
    QString noteId;
    QString title;
    std::optional<QString> blockId;
    bool exists = true;
    bool operator==(const BacklinkEntry&) const = default;
};

// Opens a note (id, title) or one block of it.
struct NoteFooterHooks {
    std::function<void(const QString& noteId, const QString& title)> onOpenNote;
    std::function<void(const QString& noteId, const QString& title, const QString& blockId)> onOpenNoteAtBlock;
};

// The note footer block with the note's incoming and outgoing links. The codecs skip it as
// every NoteFooterNode; equal to another footer with the same note and lists.
class NoteFooterBlockNode : public NoteFooterNode {
public:
    NoteFooterBlockNode(QString noteId, QList<BacklinkEntry> incoming, QList<BacklinkEntry> outgoing,
                        std::shared_ptr<const NoteFooterHooks> hooks)
        : _noteId(std::move(noteId)), _incoming(std::move(incoming)), _outgoing(std::move(outgoing)),
          _hooks(std::move(hooks)) {}

    const QString& noteId() const { return _noteId; }
    const QList<BacklinkEntry>& incomingLinks() const { return _incoming; }
    const QList<BacklinkEntry>& outgoingLinks() const { return _outgoing; }
    const std::shared_ptr<const NoteFooterHooks>& hooks() const { return _hooks; }

    bool hasEquivalentContent(const DocumentNode& other) const override
    {
        const auto* o = dynamic_cast<const NoteFooterBlockNode*>(&other);
        return o && o->_noteId == _noteId && o->_incoming == _incoming && o->_outgoing == _outgoing;
    }
    std::shared_ptr<DocumentNode> clone() const override { return std::make_shared<NoteFooterBlockNode>(*this); }

private:
    QString _noteId;
    QList<BacklinkEntry> _incoming;
    QList<BacklinkEntry> _outgoing;
    std::shared_ptr<const NoteFooterHooks> _hooks;
};

} // namespace zn
