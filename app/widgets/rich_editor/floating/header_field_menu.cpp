#include "widgets/rich_editor/floating/header_field_menu.h"

#include "l10n/s.h"
#include "widgets/rich_editor/floating/floating_icons.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zn {

namespace {

// Closes the menu on a press anywhere outside it; the press goes on to what lies below.
class HeaderMenuOutsideClose : public QObject {
public:
    explicit HeaderMenuOutsideClose(QFrame* menu) : QObject(menu), _menu(menu) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && w != _menu && !_menu->isAncestorOf(w)) {
                _menu->hide();
                _menu->deleteLater();
            }
        }
        return false;
    }

private:
    QFrame* _menu;
};

} // namespace

QRect headerFieldMenuRect(QPoint p, QSize window, int rows)
{
    const int h = rows * 42 + 8;
    const int w = 180;
    const int left = std::clamp(p.x() - 90, 10, std::max(10, window.width() - w - 10));
    int top = p.y() - h - 8;
    if (top < 10)
        top = p.y() + 8;
    top = std::clamp(top, 10, std::max(10, window.height() - h - 10));
    return {left, top, w, h};
}

QFrame* showHeaderFieldMenu(QWidget* window, QPoint globalPos, const HeaderFieldHooks& hooks, QColor paper, QColor ink)
{
    const bool hasSelection = hooks.hasSelection && hooks.hasSelection();
    const bool hasClipboardText = !QApplication::clipboard()->text().isEmpty();
    struct Row {
        FloatingIcon icon;
        QString label;
        std::function<void()> action;
    };
    std::vector<Row> rows;
    if (hasSelection) {
        rows.push_back({FloatingIcon::cut, S::tr(QStringLiteral("Cut"), QStringLiteral("剪切")), hooks.cut});
        rows.push_back({FloatingIcon::copy, S::tr(QStringLiteral("Copy"), QStringLiteral("复制")), hooks.copy});
    }
    if (hasClipboardText)
        rows.push_back({FloatingIcon::paste, S::tr(QStringLiteral("Paste"), QStringLiteral("粘贴")), hooks.paste});
    rows.push_back({FloatingIcon::selectAll, S::tr(QStringLiteral("Select All"), QStringLiteral("全选")), hooks.selectAll});

    auto* menu = new QFrame(window);
    menu->setObjectName(QStringLiteral("headerFieldMenu"));
    QColor border = ink;
    border.setAlphaF(0.1f);
    QColor text = ink;
    text.setAlphaF(0.85f);
    QColor hover = ink;
    hover.setAlphaF(0.08f);
    menu->setStyleSheet(QStringLiteral("QFrame#headerFieldMenu { background: %1; border: 1px solid %2; border-radius: 10px; }"
                                       "QPushButton { text-align: left; border: none; padding: 10px 14px; color: %3;"
                                       " font-size: 14px; font-weight: 500; background: transparent; }"
                                       "QPushButton:hover { background: %4; }")
                            .arg(paper.name(), border.name(QColor::HexArgb), text.name(QColor::HexArgb),
                                 hover.name(QColor::HexArgb)));
    auto* column = new QVBoxLayout(menu);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);
    for (const Row& r : rows) {
        auto* b = new QPushButton(floatingIcon(r.icon, text), r.label, menu);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedHeight(42);
        b->setIconSize(QSize(18, 18));
        QObject::connect(b, &QPushButton::clicked, menu, [menu, action = r.action] {
            menu->hide();
            menu->deleteLater();
            if (action)
                action();
        });
        column->addWidget(b);
    }
    menu->setGeometry(headerFieldMenuRect(window->mapFromGlobal(globalPos), window->size(), int(rows.size())));
    new HeaderMenuOutsideClose(menu);
    menu->show();
    menu->raise();
    return menu;
}

} // namespace zn
