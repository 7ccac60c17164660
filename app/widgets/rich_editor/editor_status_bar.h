#pragma once
#include <QPointer>
#include <QWidget>

class QScrollBar;

namespace zn {

// The footer line with the note's word count and how far the page is scrolled
// ("1,234  ·  50%"; only the percent below 360 wide). Faint text in the paper's muted ink;
// takes no pointer input. Follows the scroll bar it is given.
class EditorStatusBar : public QWidget {
    Q_OBJECT
public:
    explicit EditorStatusBar(QWidget* parent = nullptr);

    void setScrollBar(QScrollBar* bar);
    void setWordCount(int words);
    void setPaperColorHex(const QString& hex);
    void setAvailableWidth(double width);
    void setCompact(bool compact);
    QString text() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont textFont() const;

    QPointer<QScrollBar> _bar;
    QMetaObject::Connection _barConnection, _rangeConnection;
    int _words = 0;
    QString _paperHex;
    double _availableWidth = 1000;
    bool _compact = false;
};

} // namespace zn
