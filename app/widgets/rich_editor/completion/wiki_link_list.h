#pragma once
#include "core/editor/completion/wiki_completion.h"

#include <QColor>
#include <QFrame>

#include <functional>
#include <vector>

class QScrollArea;

namespace zn {

// The floating list of wiki-link completions: fixed 56-px rows (label up to two lines,
// bold when highlighted, an icon for heading and block rows), at most 360 wide and 260
// high, or one loading row while a note's blocks are fetched. A click on a row calls
// onChoose with its index. The controller reconfigures it after each change.
class WikiLinkList : public QFrame {
public:
    static constexpr int kRowHeight = 56;
    static constexpr int kMaxWidth = 360;
    static constexpr int kMaxHeight = 260;

    struct Config {
        std::vector<WikiCompletion> rows;
        int selectedIndex = 0;
        bool loading = false;
        QColor paperColor = Qt::white;
        QColor inkColor = Qt::black;
        std::function<void(int index)> onChoose;
    };

    explicit WikiLinkList(Config config, QWidget* parent = nullptr);
    void reconfigure(Config config);
    const Config& config() const { return _config; }
    // The highlighted row in view.
    void scrollToSelected();
    // The freedesktop icon name of a row's kind; empty for title rows.
    static QString iconNameFor(const std::optional<QString>& kind);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();

    Config _config;
    QScrollArea* _scroll = nullptr;
};

} // namespace zn
