#pragma once
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace zn {

// Builds the content view of a custom toast, parented to the card.
using ToastContentBuilder = std::function<QWidget*(QWidget* parent)>;

// One shown toast. Immutable once made.
struct AppToastMessage {
    int id = 0;
    QString text;                // a plain text toast's message (untrimmed)
    ToastContentBuilder content; // custom content instead of the text; empty for text toasts
    std::optional<QString> actionLabel;
    std::function<void()> onAction;
    int durationMs = 1500;
};

struct ToastOptions {
    std::optional<QString> actionLabel;
    std::optional<int> durationMs;
    std::function<void()> onAction;
};

// A toolkit-style snack bar: message and an optional action. Only what the toast can show
// is kept; the bar's own timing and colours are not.
struct LegacySnackBar {
    QString text;
    std::optional<QString> actionLabel;
    std::function<void()> onAction;
};

// The one channel for short transient messages in one top-level window: exactly one
// toast at a time, a new one replacing the current one at once (no queue). The service
// holds the current message only; the window's ToastHost draws it and times it out.
// UI thread only. Each window has its own: AppToast::of(widget) finds the window's.
class AppToast : public QObject {
    Q_OBJECT
public:
    explicit AppToast(QObject* parent = nullptr);

    // The toast service of the widget's top-level window; null when no host is attached.
    static AppToast* of(const QWidget* widget);

    // Blank (after trimming) messages show nothing and answer 0.
    int show(const QString& message, ToastOptions options = {});
    int showWidget(ToastContentBuilder content, ToastOptions options = {});
    // The toast's action hides the toast before running the bar's own action.
    int showLegacySnackBar(const LegacySnackBar& bar, std::optional<int> durationMs = std::nullopt);
    void dismiss();
    // Dismisses only when the toast on screen is the one with this id (0 never matches).
    void dismissIfCurrent(int id);

    const std::optional<AppToastMessage>& current() const { return _current; }

    static constexpr int kDefaultDurationMs = 1500;
    static constexpr int kMinActionDurationMs = 5000;

Q_SIGNALS:
    void currentChanged();

private:
    int publish(AppToastMessage message, ToastOptions options);

    int _counter = 0;
    std::optional<AppToastMessage> _current;
};

} // namespace zn
