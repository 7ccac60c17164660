#pragma once
#include <QObject>

class QWidget;

namespace zn {

class EditorFooterRow;
class EditorPane;
class RichDocEditor;
struct RichDocEditorConfig;

// The pane's footer row under the editor: word count, scroll percent and the page zoom
// control, which shows the pane's zoom and asks the pane to change it.
class PaneZoomFooter : public QObject {
public:
    explicit PaneZoomFooter(EditorPane& pane);
    // The pane's footer, made on first use.
    static PaneZoomFooter& of(EditorPane& pane);

    QWidget* row() const;
    EditorFooterRow* footerRow() const { return _row; }
    // Before the pane builds an editor: the word count reaches the row too.
    void decorate(RichDocEditorConfig& config);
    void attach(RichDocEditor* editor);

private:
    EditorPane& _pane;
    EditorFooterRow* _row = nullptr;
};

} // namespace zn
