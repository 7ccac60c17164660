#pragma once
#include <QColor>
#include <QFrame>

#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace zn {

// The floating list of insertable items shown while the user types a slash command. Its
// creator decides the query, the highlighted row and when it closes, and reconfigures it
// after each key; a click on a row calls onSelect with the item's id. With no blank query
// the groups are set apart by small gaps.
class InsertMenuOverlayList : public QFrame {
    Q_OBJECT
public:
    struct Config {
        QString query;
        int selectedIndex = 0;
        std::function<void(const QString& id)> onSelect;
        QColor paperColor = Qt::white;
        QColor inkColor = Qt::black;
        int width = 248;
        int maxHeight = 340;
        // Why an item cannot be inserted here; empty for items that can. Such rows are
        // greyed, show the reason and ignore clicks.
        std::function<QString(const QString& id)> disabledReason;
    };

    explicit InsertMenuOverlayList(Config config, QWidget* parent = nullptr);
    void reconfigure(Config config);
    const Config& config() const { return _config; }
    // The ids of the rows shown, top to bottom (empty with "No matching block").
    QStringList rowIds() const;
    QWidget* highlightedRow() const { return _highlighted; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();

    Config _config;
    QScrollArea* _scroll = nullptr;
    QWidget* _content = nullptr;
    QWidget* _highlighted = nullptr;
};

} // namespace zn
