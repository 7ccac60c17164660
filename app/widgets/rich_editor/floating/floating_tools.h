#pragma once
#include "core/editor/blocks/embed_content.h"
#include "widgets/rich_editor/floating/header_field_menu.h"
#include "widgets/rich_editor/floating/link_interactions.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

class QFrame;
class QMenu;

namespace zn {
class FormulaPreview;
}

namespace zn {

class Clock;
class EditorMouseCursor;
class RichDocEditor;
class SelectionToolbar;
class TimerSource;
struct KeyHandlerHost;

// The rich editor's floating tools, owned by the editor: the selection toolbar, the
// context menu, the link dialog, the link menus, Ctrl+click on links and the hover
// previews. It listens to the editor's selection reports and to the pointer over the
// editor's view; links leave the program only through the link opener.
class FloatingTools : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kWebHoverMs = 350;
    static constexpr qint64 kNoteHoverMs = 600;

    FloatingTools(RichDocEditor& editor, Clock& clock, TimerSource& timers);
    ~FloatingTools() override;

    SelectionToolbar& toolbar() { return *_toolbar; }
    // Wires Escape, the link cursor and the toolbar into the editor's key handling.
    void wireKeys(KeyHandlerHost& keys);
    // A new view is installed: pointer handling moves to it.
    void attachView();
    // Removes every floating tool: the toolbar even while its size picker is open, the link
    // preview, the context, link and header field menus and the formula preview, pinned too.
    void dismissAll();
    // Focus left the editor: only the passing tools step aside (the toolbar unless its size
    // picker is open, the link preview, an unpinned formula); menus that took the focus stay.
    void dismissAfterFocusLoss();

    // Opens the link dialog for the selection and applies its answer.
    void insertLink();
    // Opens an address of a link: attachments go to the host, everything else to the link
    // opener (which asks before local files and refuses programs and unknown schemes).
    void openExternalUrl(const QString& address);
    // Opens the right-click menu for a point (the link menu over a link).
    void openContextMenuAt(QPoint globalPos);

    QMenu* contextMenu() const;
    QMenu* linkMenu() const;
    QFrame* linkPreview() const;
    FormulaPreview* formulaPreview() const;
    bool hoveringLink() const { return _hoveringLink; }
    bool linkMenuOpen() const { return _linkMenuOpen; }
    // The cursor over the editor body (the hover and the link modifier decide it).
    EditorMouseCursor& mouseCursor() { return *_cursor; }

    // The note header's text fields, given by the header's builder; unset: none.
    HeaderFieldHooks headerFields;
    QFrame* headerFieldMenu() const;

    // What a note link's hover card shows for a note title: its content (or the host's
    // notice, as for a locked note); none: the tooltip instead. Unset: always the tooltip.
    std::function<std::optional<QString>(const QString& noteTitle)> notePreview;
    // The tags the card shows for a link target (the host trims off a "#heading"), dots
    // coloured for a dark or light theme; unset: no tag row.
    std::function<QList<NotePreviewTag>(const QString& target, bool dark)> noteTagsPreview;
    // The blocks the link dialog lists for a note; unset: the window's wiki candidates.
    std::function<QCoro::Task<std::vector<LinkDialogBlock>>(QString noteTitle)> fetchNoteBlocks;

    // Replaces the dialog for tests and other hosts; default: the modal link dialog.
    std::function<QCoro::Task<std::optional<LinkDialogResult>>(LinkDialogOptions options)> linkDialogRunner;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onSelectionReport(const QRectF& globalRect);
    bool maybeShowFormula();
    void dismissFormula();
    void onHover(QPoint viewportPos);
    void onHoverCursor(QPointF viewportPos, Qt::KeyboardModifiers modifiers, Qt::CursorShape overBlock);
    bool isOverHeader(QPointF viewportPos) const;
    void showLinkTooltip(const QString& label, QPoint viewportPos, bool web);
    void showNoteCard(const QString& title, const QString& content, const QList<NotePreviewTag>& tags,
                      QPoint viewportPos);
    void dismissLinkPreview();
    void showLinkMenu(const LinkHit& hit, QPoint globalPos);
    QCoro::Task<void> editWebLink(LinkHit hit);
    QCoro::Task<void> runInsertLink();
    QCoro::Task<void> openAddress(QString address);
    LinkDialogOptions dialogOptions(QString text, QString target, QString title) const;

    RichDocEditor& _editor;
    Clock& _clock;
    TimerSource& _timers;
    SelectionToolbar* _toolbar = nullptr;
    EditorMouseCursor* _cursor = nullptr;
    QPointer<QWidget> _viewport;
    QPointer<QWidget> _viewWidget;
    QPointer<QMenu> _contextMenu;
    QPointer<QMenu> _linkMenu;
    QPointer<QFrame> _linkPreview;
    QPointer<QFrame> _headerMenu;
    QPointer<FormulaPreview> _formula;
    bool _formulaScheduled = false;
    std::optional<QString> _hoveredLinkUrl;
    int _hoverTimer = 0;
    bool _hoveringLink = false;
    bool _linkMenuOpen = false;
    bool _leftDown = false;
    bool _focusLoss = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace zn
