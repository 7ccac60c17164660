#pragma once
#include "core/editor/document_node.h"
#include "widgets/editor_pane/pane_header_deps.h"
#include "widgets/rich_editor/floating/header_field_menu.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>

class QLineEdit;
class QWidget;

namespace zn {

class EditorPane;
class NoteEntry;
class RichDocEditor;
struct CoverImageSource;
struct NoteHeaderHooks;
struct NoteFooterHooks;
struct NoteMeta;
struct RichDocEditorConfig;

// The pane's side of the note header and footer: in the block editor's modern layout it
// gives every new editor a header node (title, subtitle, tags, dates and badges of the
// open note) and a footer node (its incoming and outgoing links), and turns what the
// header's fields and controls report into changes of the note. The nodes are made anew
// whenever the note, its metadata or the link index move on. Owned by the pane; UI thread.
class PaneHeaderWiring : public QObject {
public:
    PaneHeaderWiring(EditorPane& pane, PaneHeaderDeps deps);
    ~PaneHeaderWiring() override;

    // The block editor in the modern layout shows the header and footer.
    bool shown() const;
    // Puts the header, the footer and the note loader into a new editor configuration.
    void decorate(RichDocEditorConfig& config);
    // Gives a new editor's floating tools the header field menu, the note preview card and
    // the link dialog's block list.
    void attach(RichDocEditor* editor);
    // Shows the pane's own title line while no header stands in for it (another layout,
    // or the note still loading); a title being edited there moves into the header.
    void placeTitle(QLineEdit* paneTitle, bool editorShown);
    // Hands freshly made nodes to the open editor (queued: several changes make one).
    void scheduleRefresh();
    void refreshNow();
    // The header's title field once the editor shows it, else null.
    QLineEdit* titleField() const;

    NodePtr makeHeaderNode() const;
    NodePtr makeFooterNode() const;

    // Stores a metadata change made in the header: the note is marked changed, the header
    // rebuilt and the host told. `change` answers whether anything changed.
    void changeMeta(const std::function<bool(NoteMeta&)>& change);

    // --- Cover image ---
    static constexpr qint64 kCoverMaxBytes = 20 * 1024 * 1024;
    // The file picker's choice; the system dialog unless replaced.
    void setCoverFilePicker(std::function<std::optional<QString>()> picker) { _pickFile = std::move(picker); }
    void pickCover();
    // Takes an image from a file, an http(s) address or bytes as the note's cover. A file
    // or a download must decode as an image; nothing changes when it does not.
    void importCover(const CoverImageSource& source);
    void removeCover();
    // The cover's bytes once read; the first ask starts the read (the header asks again).
    std::optional<QByteArray> resourceBytes(const QString& resourceId);
    // Stores an imported cover's id as the note's cover.
    void setCover(const QString& resourceId);
    const PaneHeaderDeps& deps() const { return _deps; }
    void noteResource(const QString& resourceId, QByteArray bytes) { _resources.insert(resourceId, std::move(bytes)); }
    void endResourceRead(const QString& resourceId) { _reading.remove(resourceId); }

    // What the editor's header field menu does with the header's fields.
    HeaderFieldHooks headerFieldHooks();

private:
    void watchNote();
    void unwatchNote();
    void makeHooks();

    EditorPane& _pane;
    PaneHeaderDeps _deps;
    std::shared_ptr<NoteHeaderHooks> _headerHooks;
    std::shared_ptr<NoteFooterHooks> _footerHooks;
    std::weak_ptr<NoteEntry> _watched;
    int _listener = 0;
    bool _refreshQueued = false;
    std::optional<bool> _metaPinned; // flipped here until the host's settings follow
    QHash<QString, QByteArray> _resources;
    QSet<QString> _reading;
    std::function<std::optional<QString>()> _pickFile;
    QPointer<QWidget> _menuField; // the header field the field menu works on
    QPointer<QLineEdit> _paneTitle; // the pane's own title line
    std::shared_ptr<std::function<void()>> _moveTitleFocus;
    QMetaObject::Connection _linksChanged;
};

} // namespace zn
