#pragma once
#include <QColor>
#include <QWidget>

class QTimer;

namespace zn {

// The veil over the editor while a document loads: the paper tinted (black on dark paper,
// white on light), and a centred card with a spinner, "Loading document" with the size of
// the Markdown being read, and a hint that large documents take a moment. Lets every
// pointer event through.
class EditorLoadingOverlay : public QWidget {
    Q_OBJECT
public:
    explicit EditorLoadingOverlay(QWidget* parent = nullptr);

    void setColors(const QColor& ink, const QColor& paper);
    // The number of characters being loaded (0: no size shown).
    void setLoadingCharacters(int characters);
    QString titleText() const;
    static QString hintText();
    bool isDark() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor _ink = Qt::black;
    QColor _paper = Qt::white;
    int _characters = 0;
    int _angle = 0;
    QTimer* _spin = nullptr;
};

} // namespace zn
