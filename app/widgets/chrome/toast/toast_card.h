#pragma once
#include "widgets/chrome/frost/frosted_panel.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace zn {

struct AppToastMessage;
class AppToast;

// The card of one toast: the message (at most three lines, then an ellipsis), the action
// button when the toast has a label (disabled without a callback) and a close button.
class ToastCard : public FrostedPanel {
    Q_OBJECT
public:
    ToastCard(const AppToastMessage& message, AppToast* toast, QWidget* parent);

    int messageId() const { return _id; }
    QLabel* messageLabel() const { return _label; }
    QPushButton* actionButton() const { return _action; }
    QToolButton* closeButton() const { return _close; }

    static constexpr int kMessageMaxWidth = 300;

private:
    int _id;
    QLabel* _label = nullptr;
    QPushButton* _action = nullptr;
    QToolButton* _close = nullptr;
};

// The text cut to at most `maxLines` lines of `width` in `font`, the last one elided.
QString elideToLines(const QString& text, const QFont& font, int width, int maxLines);

} // namespace zn
