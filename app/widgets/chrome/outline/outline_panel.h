#pragma once
#include "core/outline/link_entries.h"
#include "core/outline/outline_item.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace zn {

enum class SideBarTab { outline, info, backlinks };

struct OutlinePanelConfig {
    NoteRef note;
    QList<OutlineItem> outline;
    int caretOffset = 0;
    QString paperColorHex = QStringLiteral("#FFFFFF");
    SideBarTab initialTab = SideBarTab::outline;
    QList<NoteRef> allNotes;
    bool useIdFromPath = true;
    NoteIdFromPath noteIdFromPath;
    QPointer<BacklinkSource> backlinks; // may be null: no badge, empty backlinks view
    std::function<void()> onMetaChanged;
    std::function<void(int offset)> onJumpToHeading;
    std::function<void()> onClose;
    std::function<void(NoteRef)> onOpenNote;
};

class OutlineHeadingRow;

// The side panel of the open note, drawn on the note's paper colour: the heading outline
// (collapse, expand, jump), the note's info (quick pin/hide toggles, properties, file
// statistics, times, security state) and the notes that link here. The panel never
// writes the note: toggles change the shared metadata and call onMetaChanged.
class OutlinePanel : public QWidget {
    Q_OBJECT
public:
    OutlinePanel(OutlinePanelConfig config, QWidget* parent = nullptr);

    // The host hands in a fresh outline and caret as the note changes.
    void setOutline(const QList<OutlineItem>& outline);
    void setCaretOffset(int caretOffset);

    SideBarTab currentTab() const { return _tab; }
    void setCurrentTab(SideBarTab tab);
    const QSet<int>& collapsedOffsets() const { return _collapsed; }
    QList<OutlineHeadingRow*> headingRows() const;
    QToolButton* collapseAllButton() const { return _collapseAll; }
    QToolButton* tabButton(SideBarTab tab) const;
    QWidget* currentView() const;
    // Whether the file statistics have arrived (they are read off the UI thread).
    bool fileStatLoaded() const { return _statLoaded; }

    static constexpr int kWidth = 280;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString noteId(const NoteEntry& n) const;
    void buildTabBar(QVBoxLayout* column);
    void rebuildOutline();
    void rebuildInfo();
    void rebuildBacklinks();
    void refreshTabs();
    void loadFileStat();

    OutlinePanelConfig _config;
    SideBarTab _tab;
    QSet<int> _collapsed;
    quint32 _paper = 0xFFFFFFFF;
    quint32 _text = 0xDD000000;
    quint32 _accent = 0xFF1E88E5;
    bool _dark = false;
    QToolButton* _tabs[3] = {nullptr, nullptr, nullptr};
    QStackedWidget* _stack = nullptr;
    QScrollArea* _outlineView = nullptr;
    QScrollArea* _infoView = nullptr;
    QScrollArea* _backlinksView = nullptr;
    QToolButton* _collapseAll = nullptr;
    bool _statLoaded = false;
    std::optional<qint64> _fileSize;
    std::optional<QDateTime> _fileChanged;
    std::optional<QDateTime> _fileModified;
};

// One heading row: marker bar, indent, collapse toggle (only with sub-headings), text.
class OutlineHeadingRow : public QWidget {
    Q_OBJECT
public:
    OutlineHeadingRow(const OutlineItem& item, int depth, bool hasChildren, bool collapsed, bool current,
                      quint32 text, quint32 accent, QWidget* parent);
    const OutlineItem& item() const { return _item; }
    bool isCurrent() const { return _current; }
    bool hasChildren() const { return _hasChildren; }
    QRect toggleRect() const;
    QSize sizeHint() const override { return {240, 30}; }

Q_SIGNALS:
    void toggled(int offset);
    void jump(int offset);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    OutlineItem _item;
    int _depth;
    bool _hasChildren;
    bool _collapsed;
    bool _current;
    quint32 _text;
    quint32 _accent;
    bool _hovered = false;
};

} // namespace zn
