#pragma once
#include "widgets/chrome/menu/frosted_menu_entry.h"

#include <QWidget>

namespace zn {

// A plain, heading or separator row of a frosted menu, painted in one pass.
class FrostedMenuRow : public QWidget {
    Q_OBJECT
public:
    FrostedMenuRow(const FrostedMenuEntry& entry, quint32 onSurface, QWidget* parent);

    const FrostedMenuEntry& entry() const { return _entry; }
    void setHovered(bool on);
    bool hovered() const { return _hovered; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void chosen();
    void hoverRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    FrostedMenuEntry _entry;
    quint32 _onSurface;
    bool _hovered = false;
};

} // namespace zn
