#pragma once
#include <QObject>

#include <memory>

namespace zn {

class DocumentView;
class EditingOps;
class MathEntryPoints;
class RichDocEditor;
class SlashMenuController;
class WikiCompletionController;

// The completion side of one rich editor view: the slash menu and its inserts, wiki-link
// completion and pending links, raw link keys, Control+click on links and the formula
// entry points. Made with each view of the editor and dropped with it; the editor, its
// view and its editing operations must outlive it. UI thread only.
class EditorCompletion : public QObject {
public:
    EditorCompletion(RichDocEditor& editor, DocumentView& view, EditingOps& ops);
    ~EditorCompletion() override;

    SlashMenuController& slashMenu() { return *_slash; }
    WikiCompletionController& wikiCompletion() { return *_wiki; }
    MathEntryPoints& math() { return *_math; }
    void dismissAll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool activateLinkAt(QPointF viewportPoint);
    bool popupOpen() const;

    RichDocEditor& _editor;
    DocumentView& _view;
    EditingOps& _ops;
    std::unique_ptr<WikiCompletionController> _wiki;
    std::unique_ptr<SlashMenuController> _slash;
    std::unique_ptr<MathEntryPoints> _math;
    int _selectionListener = 0;
};

} // namespace zn
