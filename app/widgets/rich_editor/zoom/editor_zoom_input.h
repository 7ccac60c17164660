#pragma once
#include <QObject>
#include <QPointer>

namespace zn {

class RichDocEditor;

// Page zoom from the pointer over the editor's body: Ctrl (or Meta) with the mouse wheel
// asks the host for one zoom step per notch and does not scroll; a trackpad pinch reports
// its start, its scale since the start and its end. The host owns the zoom
// (onPageZoomStep, onPagePinchStart/Update/End); without those callbacks the wheel scrolls.
// A child of the editor that follows each view it installs. UI thread only.
class EditorZoomInput : public QObject {
public:
    explicit EditorZoomInput(RichDocEditor& editor);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attachView();

    RichDocEditor& _editor;
    QPointer<QWidget> _viewport;
    double _pinchScale = 1.0;
    bool _pinching = false;
};

} // namespace zn
