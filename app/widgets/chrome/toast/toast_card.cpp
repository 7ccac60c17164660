#include "widgets/chrome/toast/toast_card.h"

#include "utils/color_utils.h"
#include "widgets/chrome/toast/app_toast.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextLayout>
#include <QToolButton>

namespace zn {

QString elideToLines(const QString& text, const QFont& font, int width, int maxLines)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    const QFontMetrics fm(font);
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            lines << fm.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}

ToastCard::ToastCard(const AppToastMessage& message, AppToast* toast, QWidget* parent)
    : FrostedPanel(FrostStyle::panel(), parent), _id(message.id)
{
    setObjectName(QStringLiteral("toastCard"));
    setBorderRadius(12);
    setPadding({14, 8, 6, 8});
    const QPalette pal = palette();
    const quint32 ink = pal.color(QPalette::WindowText).rgba();

    auto* row = new QHBoxLayout(this);
    row->setSpacing(10);
    if (message.content) {
        row->addWidget(message.content(this), 1);
    } else {
        _label = new QLabel(this);
        _label->setObjectName(QStringLiteral("toastMessage"));
        _label->setText(elideToLines(message.text, _label->font(), kMessageMaxWidth, 3));
        _label->setMaximumWidth(kMessageMaxWidth);
        _label->setToolTip(message.text);
        _label->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(ink).name(QColor::HexArgb)));
        row->addWidget(_label, 1);
    }
    if (message.actionLabel) {
        _action = new QPushButton(*message.actionLabel, this);
        _action->setObjectName(QStringLiteral("toastAction"));
        _action->setFlat(true);
        _action->setCursor(Qt::PointingHandCursor);
        _action->setMinimumHeight(32);
        _action->setEnabled(bool(message.onAction));
        _action->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-size: 13px; font-weight: 600;"
                                              " padding: 0 10px; border: none; background: transparent; }"
                                              "QPushButton:hover { background: %2; border-radius: 6px; }")
                                   .arg(pal.color(QPalette::Highlight).name(),
                                        QColor::fromRgba(KXwithOpacity(ink, 0.06)).name(QColor::HexArgb)));
        auto action = message.onAction;
        connect(_action, &QPushButton::clicked, this, [action] {
            if (action)
                action();
        });
        row->addWidget(_action);
    }
    _close = new QToolButton(this);
    _close->setObjectName(QStringLiteral("toastClose"));
    _close->setText(QStringLiteral("✕"));
    _close->setAccessibleName(tr("Close"));
    _close->setToolTip(tr("Close"));
    _close->setAutoRaise(true);
    _close->setFixedSize(32, 32);
    _close->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-size: 12px; border: none; }")
                              .arg(QColor::fromRgba(KXwithOpacity(ink, 0.7)).name(QColor::HexArgb)));
    QPointer<AppToast> service(toast);
    connect(_close, &QToolButton::clicked, this, [service] {
        if (service)
            service->dismiss();
    });
    row->addWidget(_close);
}

} // namespace zn
