#pragma once
#include <QObject>

#include <memory>

namespace zn {

class CopyCut;
class PastePipeline;
class RichDocEditor;

// The clipboard commands of one rich editor (Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+Shift+V and the
// menus): copy and cut with the in-process rich copy, and every paste through the paste
// pipeline, reading the system clipboard once per paste. Pasted and edited bytes go to the
// editor's host in memory (onImportImageBytes); resources are read through onImageResolve.
// A child of its editor (of() makes it on first use). UI thread only.
class EditorClipboard : public QObject {
    Q_OBJECT
public:
    static EditorClipboard& of(RichDocEditor& editor);
    ~EditorClipboard() override;

    void paste();
    void pasteAsPlainText();
    bool copy();
    bool cut();
    bool isPasting() const;
    PastePipeline& pipeline() { return *_pipeline; }

Q_SIGNALS:
    // A paste ended (claimed or plain text); for tests and the host.
    void pasteFinished(bool pasted);

private:
    explicit EditorClipboard(RichDocEditor& editor);

    RichDocEditor& _editor;
    std::unique_ptr<PastePipeline> _pipeline;
    std::unique_ptr<CopyCut> _copyCut;
};

} // namespace zn
