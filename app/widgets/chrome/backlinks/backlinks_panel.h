#pragma once
#include "core/outline/link_entries.h"
#include "theme/color_scheme.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace zn {

enum class LinkDirection { incoming, outgoing };

struct BacklinksPanelConfig {
    NoteRef note;
    QList<NoteRef> allNotes;
    NoteIdFromPath noteIdFromPath;
    std::function<void(NoteRef)> onOpenNote;
    QString paperColorHex = QStringLiteral("#FFFFFF");
    QPointer<BacklinkSource> source;
    ColorScheme scheme; // for the warning colours
};

// The three runs of a context snippet around the first case-insensitive occurrence of the
// title; none when the title is empty or absent.
struct SnippetRuns {
    QString before, match, after;
};
std::optional<SnippetRuns> snippetRuns(const QString& context, const QString& title);
// Block ids longer than 8 characters show their first 8 and an ellipsis.
QString shortBlockId(const QString& blockId);

// The strip under the editor listing links in both directions. Takes no room while the
// note has no links either way; rows of existing notes open them, rows of notes not
// created yet are struck through and cannot be opened. Recomputed from the source at
// every change it reports.
class BacklinksPanel : public QWidget {
    Q_OBJECT
public:
    BacklinksPanel(BacklinksPanelConfig config, QWidget* parent = nullptr);

    LinkDirection direction() const { return _direction; }
    bool isExpanded() const { return _expanded; }
    bool isEmptyStrip() const { return _incoming.isEmpty() && _outgoing.isEmpty(); }
    const QList<LinkEntry>& incoming() const { return _incoming; }
    const QList<LinkEntry>& outgoing() const { return _outgoing; }
    QToolButton* tab(LinkDirection d) const { return d == LinkDirection::incoming ? _inTab : _outTab; }
    QWidget* header() const { return _header; }
    // The rows currently listed (in the current direction), in order.
    QList<QWidget*> rows() const { return _rows; }
    bool outgoingWarns() const;

    void rebuild();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setDirection(LinkDirection d);
    void rebuildBody();
    QWidget* buildRow(const LinkEntry& entry);

    BacklinksPanelConfig _config;
    LinkDirection _direction = LinkDirection::incoming;
    bool _expanded = true;
    QList<LinkEntry> _incoming;
    QList<LinkEntry> _outgoing;
    quint32 _paper = 0xFFFFFFFF;
    quint32 _ink = 0xFF000000;
    quint32 _subtle = 0xFF666666;
    QWidget* _header = nullptr;
    QToolButton* _inTab = nullptr;
    QToolButton* _outTab = nullptr;
    QLabel* _chevron = nullptr;
    QWidget* _body = nullptr;
    QVBoxLayout* _bodyLayout = nullptr;
    QList<QWidget*> _rows;
    QHash<QObject*, NoteRef> _targets; // rows that open a note
};

} // namespace zn
