#pragma once
#include "core/editor/document_node.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace zn {

// What the note header shows: the note's title and properties, as the pane read them.
struct NoteHeaderData {
    QString noteId;
    QString title;
    QStringList tags; // display order
    std::optional<qint64> createdMs;
    bool isPinned = false;
    bool hasReminder = false;
    bool isHidden = false;
    bool hasNp = false; // the note has its own password
    int backlinkCount = 0;
    std::optional<QString> subtitle;
    std::optional<QString> authorLine;
    std::optional<QString> abstractText;
    std::optional<QString> coverImageId;
    std::optional<QString> titleAlign; // "left", "center", "right"

    bool operator==(const NoteHeaderData&) const = default;
};

// What the header's controls call; each may be empty (the control then does nothing).
struct NoteHeaderHooks {
    std::function<void(const QString& title)> onTitleChanged;
    std::function<void(const std::optional<QString>& subtitle)> onSubtitleChanged;
    // The tag chips and the add-tag button: the tag editor opens there.
    std::function<void()> onTagsClicked;
    std::function<void()> onTogglePin;
    std::function<void()> onSetReminder;
    std::function<void()> onBacklinkBadgeTap;
    // The keyboard goes from the header into the body (Enter or Down in the title).
    std::function<void()> onRequestEditorFocus;
    // The bytes of a resource of the note (the cover image); none when missing.
    std::function<std::optional<QByteArray>(const QString& resourceId)> resolveResourceBytes;
};

// The note header block with its data. Its id is the virtual header's; the codecs skip it
// as they skip every NoteHeaderNode. Equal to another header with the same data; the
// hooks take no part.
class NoteHeaderBlockNode : public NoteHeaderNode {
public:
    NoteHeaderBlockNode(NoteHeaderData data, std::shared_ptr<const NoteHeaderHooks> hooks)
        : _data(std::move(data)), _hooks(std::move(hooks)) {}

    const NoteHeaderData& data() const { return _data; }
    const std::shared_ptr<const NoteHeaderHooks>& hooks() const { return _hooks; }

    bool hasEquivalentContent(const DocumentNode& other) const override;
    std::shared_ptr<DocumentNode> clone() const override { return std::make_shared<NoteHeaderBlockNode>(*this); }

private:
    NoteHeaderData _data;
    std::shared_ptr<const NoteHeaderHooks> _hooks;
};

// Whether a title is a generated date title ("2024年3月5日 14:30", "March 5, 2024 2:30 PM").
bool looksLikeDefaultDateTitle(const QString& title);

} // namespace zn
