#pragma once
#include "widgets/chrome/frost/frosted_panel.h"

#include <QColor>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

namespace zn {

// What the panel shows; it holds no search state of its own.
struct FindPanelState {
    bool showReplace = false;
    int matchCount = 0;
    int currentIndex = -1;
    bool caseSensitive = false;
    bool wholeWord = false;
    bool useRegex = false;
    std::optional<QString> errorText;
};

// The floating find and replace bar over an editor's top-right corner: a drag grip, the
// replace-row toggle, the query field with its counter, previous / next / close; the
// three option chips and the error text; in replace mode the replacement field with
// Replace and Replace All. Every control only reports what the user did (signals); the
// owner runs the search and calls setState(). No control is ever disabled.
//
// Keys while the focus is in one of its fields: Escape closes, Ctrl+F / Ctrl+H switch the
// mode, F3 / Shift+F3 step, Enter steps (query) or replaces (replacement). The panel
// claims these keys before any window shortcut.
class FindReplacePanel : public FrostedPanel {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 420;
    static constexpr int kMaxWidth = 620;

    explicit FindReplacePanel(QWidget* parent = nullptr);

    void setState(const FindPanelState& state);
    const FindPanelState& state() const { return _state; }
    // Paper under the panel and the ink drawn on it.
    void setInk(const QColor& paper, const QColor& ink);

    QLineEdit* findField() const { return _find; }
    QLineEdit* replaceField() const { return _replace; }
    QLabel* counter() const { return _counter; }
    QLabel* errorLabel() const { return _error; }
    QToolButton* replaceToggle() const { return _toggle; }
    QToolButton* previousButton() const { return _prev; }
    QToolButton* nextButton() const { return _next; }
    QToolButton* closeButton() const { return _close; }
    QToolButton* caseChip() const { return _case; }
    QToolButton* wholeWordChip() const { return _word; }
    QToolButton* regexChip() const { return _regex; }
    QToolButton* replaceButton() const { return _replaceOne; }
    QToolButton* replaceAllButton() const { return _replaceAll; }
    QWidget* grip() const { return _grip; }

    // "0/0" without a current match, else "current/count".
    static QString counterText(int matchCount, int currentIndex);
    // label + " (" + keys + ")", the form of every tooltip that names a shortcut.
    static QString shortcutTip(const QString& label, const QString& keys);

Q_SIGNALS:
    void closeRequested();
    void toggleReplaceRequested();
    void queryChanged(const QString& text);
    void submitFind();
    void previousRequested();
    void nextRequested();
    void toggleCaseRequested();
    void toggleWholeWordRequested();
    void toggleRegexRequested();
    void replaceRequested();
    void replaceAllRequested();
    // Ctrl+F / Ctrl+H inside the panel.
    void findModeRequested();
    void replaceModeRequested();
    void dragged(const QPoint& delta);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyStyle();
    void applyTexts();
    bool handleKey(const QKeyEvent& event, bool dryRun);

    FindPanelState _state;
    QColor _paper = Qt::white;
    QColor _ink = Qt::black;
    QWidget* _grip = nullptr;
    QToolButton* _toggle = nullptr;
    QLineEdit* _find = nullptr;
    QLabel* _counter = nullptr;
    QToolButton* _prev = nullptr;
    QToolButton* _next = nullptr;
    QToolButton* _close = nullptr;
    QToolButton* _case = nullptr;
    QToolButton* _word = nullptr;
    QToolButton* _regex = nullptr;
    QLabel* _error = nullptr;
    QWidget* _replaceRow = nullptr;
    QLineEdit* _replace = nullptr;
    QToolButton* _replaceOne = nullptr;
    QToolButton* _replaceAll = nullptr;
    std::optional<QPoint> _dragFrom;
};

} // namespace zn
