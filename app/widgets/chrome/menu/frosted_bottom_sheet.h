#pragma once
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;

namespace zn {

class FrostedPanel;

struct FrostedSheetOptions {
    bool draggable = false;
    double initialChildSize = 0.6; // share of the window height a draggable sheet starts at
    bool showHandle = true;
    std::optional<quint32> surface;
    std::optional<quint32> onSurface;
};

// A modal sheet rising from the bottom of its window over a dimmed scrim: a frosted panel
// with rounded top corners, an optional handle bar and the caller's content. It closes
// on a click on the scrim, Escape, a drag down past its smallest size, or close(value).
// A draggable sheet wraps the content in a scroll area and can be dragged by its handle
// between 40 % and 90 % of the window height. `done` runs exactly once.
class FrostedBottomSheet : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(FrostedBottomSheet* sheet, QScrollArea* scroll)>;
    using Done = std::function<void(std::optional<QVariant>)>;

    FrostedBottomSheet(QWidget* window, const Builder& builder, const FrostedSheetOptions& options, Done done);
    ~FrostedBottomSheet() override;

    void closeWith(std::optional<QVariant> value);
    FrostedPanel* panel() const { return _panel; }
    QWidget* handle() const { return _handle; }
    double sizeFraction() const { return _fraction; }
    void setSizeFraction(double fraction); // clamped to 0.4..0.9 for draggable sheets

    static constexpr double kMinFraction = 0.4;
    static constexpr double kMaxFraction = 0.9;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void relayout();

    FrostedSheetOptions _options;
    FrostedPanel* _panel = nullptr;
    QWidget* _handle = nullptr;
    QWidget* _content = nullptr;
    Done _done;
    bool _closed = false;
    double _fraction = 0.6;
    std::optional<int> _dragStartY;
    double _dragStartFraction = 0;
};

FrostedBottomSheet* showFrostedBottomSheet(QWidget* context, const FrostedBottomSheet::Builder& builder,
                                           FrostedSheetOptions options, FrostedBottomSheet::Done done);

} // namespace zn
