#pragma once
#include <QObject>
#include <QRect>
#include <QSizeF>

#include <functional>
#include <optional>

class QWidget;

namespace zn {

struct AppSettings;

// Where a saved window goes on an area of this size: the saved size clamped to
// 300 … 95 % of the area, centred when it would lie mostly off it, and kept off the top
// and bottom edges. None when no size is saved, the saved size is below 300 × 300 or the
// area has no size.
std::optional<QRect> fittedWindowRect(const AppSettings& settings, QSizeF area);

// Keeps the main window's position, size and maximised state in the settings: restore()
// puts the saved layout back once, and from then on moves, resizes and (un)maximising are
// written one second after the last of them, while the setting to remember is on.
class WindowLayoutKeeper : public QObject {
    Q_OBJECT
public:
    static constexpr int kSaveDelayMs = 1000;
    using Edit = std::function<void(std::function<void(AppSettings&)>)>;

    WindowLayoutKeeper(QWidget* window, std::function<AppSettings()> settings, Edit edit, QObject* parent = nullptr);

    void restore();
    bool restored() const { return _restored; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void save();

    QWidget* _window;
    std::function<AppSettings()> _settings;
    Edit _edit;
    bool _restored = false;
    int _timer = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

public:
    ~WindowLayoutKeeper() override;
};

} // namespace zn
