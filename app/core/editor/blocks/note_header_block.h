#pragma once
#include "core/editor/blocks/header_style.h"
#include "core/editor/document_node.h"
#include "models/note_kind.h"

#include <QByteArray>
#include <QPoint>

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
    NoteKind noteKind = NoteKind::note;
    HeaderStyle headerStyle = HeaderStyle::defaultStyle;
    // The space above the title follows the density, the style and the view's width; a
    // fixed page has none.
    HeaderDensity density = HeaderDensity::comfortable;
    bool noTopMargin = false;
    // The metadata row stays open; otherwise it shows while the pointer is over the header.
    bool metaPinned = true;

    bool operator==(const NoteHeaderData&) const = default;
};

// Where a new cover image comes from: a local file, a web address or image bytes.
struct CoverImageSource {
    enum class Kind { path, url, bytes };
    Kind kind = Kind::path;
    QString text; // the path or the address
    QByteArray bytes;
};

// Whether a text names an image file by its extension; an http(s) address of one.
bool isCoverImagePath(const QString& text);
bool isCoverImageUrl(const QString& text);

// What the header's controls call; each may be empty (the control then does nothing).
struct NoteHeaderHooks {
    std::function<void(const QString& title)> onTitleChanged;
    // Every change of the title field's text as it is typed (before any commit).
    std::function<void(const QString& text)> onTitleEdited;
    std::function<void(const std::optional<QString>& subtitle)> onSubtitleChanged;
    std::function<void(const std::optional<QString>& authorLine)> onAuthorLineChanged;
    std::function<void(const std::optional<QString>& abstractText)> onAbstractTextChanged;
    // The cover: the file picker, an image from elsewhere, removal.
    std::function<void()> onCoverImagePick;
    std::function<void(const CoverImageSource& source)> onCoverImageImport;
    std::function<void()> onCoverImageRemove;
    // The fold toggle of the metadata row flips the setting that keeps it open.
    std::function<void()> onHeaderMetaPinnedChanged;
    // A right click in one of the text fields: the editor's header field menu opens there.
    std::function<void(QPoint globalPos)> onFieldContextMenu;
    // The tag chips and the add-tag button: the tag editor opens there.
    std::function<void()> onTagsClicked;
    // The colour of a tag's dot for a dark or light paper; unset: the ink, faded.
    std::function<QColor(const QString& tag, bool dark)> tagDotColor;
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
