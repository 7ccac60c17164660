#pragma once
#include "core/outline/note_ref.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QBoxLayout;

namespace zn {

class BacklinksPanel;
class DerivedBacklinkSource;
class DerivedService;
class EditorHeader;
class EditorPane;
class OutlinePanel;
struct AppSettings;
struct ColorScheme;
enum class SideBarTab;

// The chrome around the open note in the main window: the outline side panel at the right
// of the editor (a column in windows wider than 900 px, a drawer over the editor's right
// edge otherwise), the backlinks strip under it and the one-line header above it (both in
// the classic layout only). Links come from the open vault's derived index. Navigation
// goes back through the callbacks: a heading scrolls the pane, a linked note opens.
class HomeSidePanels : public QObject {
    Q_OBJECT
public:
    struct Deps {
        std::function<void(const QString& id)> openNote;
        std::function<QList<NoteRef>()> allNotes;        // the vault's listed notes
        // The pinned and hidden flags the list holds for a note; none when not listed.
        std::function<std::optional<std::pair<bool, bool>>(const QString& id)> listedFlags;
        std::function<AppSettings()> settings;
        std::function<ColorScheme()> colorScheme;
        std::function<bool()> focusMode;
        // The panel flipped a flag of the open note's metadata in place; the host stores it.
        std::function<void(NoteRef note)> metaChanged;
        std::function<void(const QString& id)> togglePin; // the header's pin
    };

    static constexpr int kWideWindow = 900;

    explicit HomeSidePanels(Deps deps, QObject* parent = nullptr);
    ~HomeSidePanels() override;

    // Places `editorArea` in a column between the header and the backlinks strip, with the
    // side panel beside it; the caller owns the returned widget.
    QWidget* wrap(QWidget* editorArea);

    void setDerived(DerivedService* derived);
    // The pane now shows a note (or another one); null: no note is open.
    void setPane(EditorPane* pane);
    // The listed notes changed: titles and link targets are looked up again.
    void notesChanged();

    bool isSidePanelOpen() const { return _sideOpen; }
    void toggleSidePanel();
    // Opens the side panel on one of its tabs (the backlinks tab: the notes linking here).
    void showTab(SideBarTab tab);
    void showBacklinks();

    OutlinePanel* outlinePanel() const;
    BacklinksPanel* backlinksStrip() const;
    EditorHeader* header() const;
    QWidget* column() const;
    bool isDrawer() const;

Q_SIGNALS:
    // The side panel opened or closed.
    void sidePanelOpenChanged(bool open);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    NoteRef openNote() const;
    void rebuildSidePanel(SideBarTab tab);
    void rebuildStrip();
    void rebuildHeader();
    void placeSidePanel();
    void pushOutline();
    void openLater(NoteRef target);
    bool classicLayout() const;

    Deps _deps;
    DerivedBacklinkSource* _source;
    QPointer<EditorPane> _pane;
    QPointer<QWidget> _column;
    QPointer<QWidget> _sideHost;
    QBoxLayout* _row = nullptr;
    QBoxLayout* _editorColumn = nullptr;
    QPointer<OutlinePanel> _outline;
    QPointer<BacklinksPanel> _strip;
    QPointer<EditorHeader> _header;
    bool _sideOpen = false;
    bool _drawer = false;
    QMetaObject::Connection _outlineConn;
};

} // namespace zn
