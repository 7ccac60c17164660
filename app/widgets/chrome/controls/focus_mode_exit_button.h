#pragma once
#include <QWidget>

#include <functional>

namespace zn {

// The small button that leaves focus mode: a 32 × 32 area with a faint rounded square and
// the exit-full-screen glyph in the page's ink. Tab and Enter reach it from the keyboard.
class FocusModeExitButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 32;
    explicit FocusModeExitButton(std::function<void()> onTap, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void retranslate();
    std::function<void()> _onTap;
};

} // namespace zn
