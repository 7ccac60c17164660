#pragma once
#include "services/signals/signal_service.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace zn {

// The status dot of the signals bar: the status channel's current state as a coloured dot
// with its label as tooltip, pulsing while work is under way; a click runs the state's
// action when it has one. Shows the channel's current state at once, then every change.
class SmartSignalHub : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QColor color;
        QString label;
        bool pulses = false;
    };
    static constexpr int kPulseMs = 800;

    // `service` is not owned (null: the shared one).
    explicit SmartSignalHub(SignalService* service = nullptr, QWidget* parent = nullptr);

    // 12 beside the wide list, 16 in the narrow layout.
    void setDotSize(int size);
    int dotSize() const { return _size; }
    const SignalState& state() const { return _state; }
    bool pulsing() const;
    double dotOpacity() const { return _opacity; }

    static Look lookFor(const SignalState& state, bool dark, QRgb surface, bool chinese);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void present(const SignalState& state);
    Look look() const;

    QPointer<SignalService> _signals;
    SignalState _state;
    int _size = 12;
    double _opacity = 1.0;
    QVariantAnimation* _pulse;
};

} // namespace zn
