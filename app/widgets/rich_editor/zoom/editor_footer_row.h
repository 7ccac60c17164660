#pragma once
#include <QWidget>

#include <functional>

namespace zn {

class EditorStatusBar;
class PageZoomControl;
class RichDocEditor;

// The row under the note's editor: the status bar (words and scroll percent) on the left
// and the page zoom control at the right end. The host owns the zoom: it hears requests
// through onZoomChanged and shows its value with setZoom. Narrower than 600 the texts get
// compact; narrower than 360 the zoom popover stays shut.
class EditorFooterRow : public QWidget {
    Q_OBJECT
public:
    explicit EditorFooterRow(QWidget* parent = nullptr);

    std::function<void(double)> onZoomChanged;
    void setZoom(double zoom);
    // Follows this editor's scrolling and word count (null: none).
    void attach(RichDocEditor* editor);
    void setWordCount(int words);
    void setPaperColorHex(const QString& hex);

    EditorStatusBar* statusBar() const { return _status; }
    PageZoomControl* zoomControl() const { return _zoom; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyWidth();

    EditorStatusBar* _status = nullptr;
    PageZoomControl* _zoom = nullptr;
    QMetaObject::Connection _installed;
};

} // namespace zn
