#pragma once
#include <QObject>
#include <QPoint>

#include <memory>

namespace zn {

class DocumentView;
class ImageBlockLoader;
struct RichDocEditorCallbacks;

// The menu of an image block (the blocks' compact menu, tinted to the paper), opened by a
// secondary click on a shown picture: copy the picture, save it as a file, align it, turn
// it a quarter left or right, delete the block.
// A turn encodes the new picture as PNG on a worker, stores it as a new attachment through
// the host and points the block at it; when any step fails the block is left as it was,
// nothing is stored and the user is told. A child of the view's viewport. UI thread only.
class ImageBlockMenu : public QObject {
    Q_OBJECT
public:
    static void install(DocumentView& view, std::shared_ptr<ImageBlockLoader> loader, const RichDocEditorCallbacks& callbacks);

    // Opens the menu of the image block at a viewport point; false when there is none. The
    // choice runs after the menu has closed.
    bool openAt(QPoint viewportPoint, QPoint globalPos);
    // Turns the image of the node by quarter turns (1 clockwise, -1 anticlockwise).
    void rotate(const QString& nodeId, int quarterTurns);
    void setAlign(const QString& nodeId, const QString& align);
    void deleteBlock(const QString& nodeId);

    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    // A turn ended: true when the block shows the new picture.
    void rotationFinished(bool saved);

private:
    ImageBlockMenu(DocumentView& view, std::shared_ptr<ImageBlockLoader> loader, const RichDocEditorCallbacks& callbacks);
    // Acts on the menu's choice for the block (its id, "copy", "save", "left", ...).
    void runChoice(const QString& nodeId, const QString& chosen);
    void toast(const QString& message);

    DocumentView& _view;
    std::shared_ptr<ImageBlockLoader> _loader;
    std::shared_ptr<const RichDocEditorCallbacks> _callbacks;
};

} // namespace zn
