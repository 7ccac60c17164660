#pragma once
#include "core/editor/document_node.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace zn {

// The last copy from a block editor of this process, kept beside the plain text that copy
// put on the system clipboard: the copied blocks (nodes with every attribution, cut to the
// selection), the bytes of the images and attachments they refer to, and the note they
// came from. A paste whose clipboard text is still that plain text rebuilds the blocks.
//
// Decrypted content lives here, so it is held only while it is safe to: clear() runs on
// lock, auto-lock and vault switch; copies from a note with a note password are refused
// (store answers false and the previous copy is dropped too); resource bytes are kept up
// to kMaxResourceBytes in total (the rest is left out, its blocks then read the source).
// UI thread only.
struct RichClipboardCopy {
    QString plainText;
    QString sourceNoteId;
    std::vector<NodePtr> nodes;                 // in document order, ids as in the source
    std::map<QString, QByteArray> resourceBytes; // by reference as the block holds it
};

class InternalRichClipboard {
public:
    static constexpr qint64 kMaxResourceBytes = 64LL * 1024 * 1024;

    static InternalRichClipboard& instance();

    // Replaces the held copy; false (and nothing held) for a note with a note password.
    bool store(RichClipboardCopy copy, bool sourceHasNotePassword);
    void clear();
    bool isEmpty() const { return !_copy.has_value(); }

    // Whether the clipboard text (trimmed) is the held copy's text (trimmed).
    bool matches(const QString& clipboardText) const;
    // The held copy when it matches; the nodes are shared immutable nodes.
    std::optional<RichClipboardCopy> copyFor(const QString& clipboardText) const;
    // Adds resource bytes while the cap allows; false when they were left out.
    bool addResourceBytes(const QString& plainText, const QString& reference, QByteArray bytes);
    qint64 heldResourceBytes() const { return _heldBytes; }

private:
    std::optional<RichClipboardCopy> _copy;
    qint64 _heldBytes = 0;
};

} // namespace zn
