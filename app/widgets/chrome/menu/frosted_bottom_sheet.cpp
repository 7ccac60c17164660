#include "widgets/chrome/menu/frosted_bottom_sheet.h"

#include "utils/color_utils.h"
#include "widgets/chrome/frost/frosted_panel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zn {

FrostedBottomSheet::FrostedBottomSheet(QWidget* window, const Builder& builder, const FrostedSheetOptions& options,
                                       Done done)
    : QWidget(window), _options(options), _done(std::move(done))
{
    setObjectName(QStringLiteral("frostedBottomSheet"));
    setFocusPolicy(Qt::StrongFocus);
    const QPalette pal = window->palette();
    const quint32 surface = options.surface.value_or(pal.color(QPalette::Window).rgba());
    const quint32 onSurface = options.onSurface.value_or(pal.color(QPalette::WindowText).rgba());
    _fraction = std::clamp(options.initialChildSize, kMinFraction, kMaxFraction);

    _panel = new FrostedPanel(FrostStyle::sheet(), this);
    _panel->setColors(surface, onSurface);
    _panel->setCorners(FrostedPanel::Corners::top(18));
    _panel->setShadow(0.12, 16, QPointF(0, -2));
    _panel->setBlurBackdrop(true);
    auto* column = new QVBoxLayout(_panel);
    column->setSpacing(0);
    if (options.showHandle) {
        column->addSpacing(8);
        _handle = new QWidget(_panel);
        _handle->setObjectName(QStringLiteral("sheetHandle"));
        _handle->setFixedSize(36, 4);
        _handle->setCursor(options.draggable ? Qt::SizeVerCursor : Qt::ArrowCursor);
        _handle->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;")
                                   .arg(QColor::fromRgba(KXwithOpacity(onSurface, 0.25)).name(QColor::HexArgb)));
        _handle->installEventFilter(this);
        column->addWidget(_handle, 0, Qt::AlignHCenter);
        column->addSpacing(4);
    }
    QScrollArea* scroll = nullptr;
    if (options.draggable) {
        scroll = new QScrollArea(_panel);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    }
    _content = builder ? builder(this, scroll) : nullptr;
    if (scroll) {
        if (_content)
            scroll->setWidget(_content);
        column->addWidget(scroll, 1);
    } else if (_content) {
        column->addWidget(_content);
    }
    setGeometry(window->rect());
    window->installEventFilter(this);
    relayout();
}

FrostedBottomSheet::~FrostedBottomSheet()
{
    if (!_closed && _done) {
        _closed = true;
        auto done = std::move(_done);
        done(std::nullopt);
    }
}

void FrostedBottomSheet::closeWith(std::optional<QVariant> value)
{
    if (_closed)
        return;
    _closed = true;
    hide();
    deleteLater();
    auto done = std::move(_done);
    if (done)
        done(std::move(value));
}

void FrostedBottomSheet::setSizeFraction(double fraction)
{
    _fraction = std::clamp(fraction, kMinFraction, kMaxFraction);
    relayout();
}

void FrostedBottomSheet::relayout()
{
    const QMargins sm = _panel->shadowMargins();
    int h = 0;
    if (_options.draggable)
        h = int(height() * _fraction);
    else
        h = std::min(_panel->sizeHint().height() - sm.top() - sm.bottom(), height());
    // The shadow's room spills outside the window on the sides and bottom.
    _panel->setGeometry(-sm.left(), height() - h - sm.top(), width() + sm.left() + sm.right(),
                        h + sm.top() + sm.bottom());
}

bool FrostedBottomSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        relayout();
    }
    const bool mouse = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
                       event->type() == QEvent::MouseButtonRelease;
    if (watched == _handle && _options.draggable && mouse) {
        auto* me = static_cast<QMouseEvent*>(event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            _dragStartY = int(me->globalPosition().y());
            _dragStartFraction = _fraction;
            return true;
        case QEvent::MouseMove:
            if (_dragStartY && height() > 0) {
                const double want = _dragStartFraction - (me->globalPosition().y() - *_dragStartY) / height();
                if (want < kMinFraction - 0.1) {
                    _dragStartY.reset();
                    closeWith(std::nullopt); // dragged away
                    return true;
                }
                setSizeFraction(want);
            }
            return true;
        case QEvent::MouseButtonRelease:
            _dragStartY.reset();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FrostedBottomSheet::mousePressEvent(QMouseEvent* event)
{
    if (!_panel->geometry().contains(event->position().toPoint()))
        closeWith(std::nullopt);
}

void FrostedBottomSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        closeWith(std::nullopt);
    else
        QWidget::keyPressEvent(event);
}

void FrostedBottomSheet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 82)); // the scrim
}

FrostedBottomSheet* showFrostedBottomSheet(QWidget* context, const FrostedBottomSheet::Builder& builder,
                                           FrostedSheetOptions options, FrostedBottomSheet::Done done)
{
    QWidget* window = context ? context->window() : nullptr;
    if (!window) {
        if (done)
            done(std::nullopt);
        return nullptr;
    }
    auto* sheet = new FrostedBottomSheet(window, builder, options, std::move(done));
    sheet->show();
    sheet->raise();
    sheet->setFocus(Qt::PopupFocusReason);
    return sheet;
}

} // namespace zn
