#pragma once
#include <QObject>

#include <memory>
#include <vector>

namespace zn {

class ComponentBuilder;
class Editor;
class RichDocEditor;
class TableEditHost;
struct EditorTypography;

// Ties the table blocks to one rich editor: the editor runs the table's requests, and its
// tables edit through one host whose edits become undo steps, drafts and own-echo marks
// of this editor, and whose refusals show as the editor's toast. A child of the editor,
// made anew (replacing the previous one) for every view the editor installs.
class TableEditorWiring : public QObject {
public:
    // Installs the table's request handler in the editor and makes the wiring.
    static TableEditorWiring* attach(RichDocEditor& richEditor, Editor& editor);
    // The current wiring of an editor, or null.
    static TableEditorWiring* of(const RichDocEditor& richEditor);
    // The table builder for the editor's current look, to go in front of the others; none
    // before attach().
    static std::vector<std::shared_ptr<ComponentBuilder>> builders(const RichDocEditor& richEditor,
                                                                   const EditorTypography& typography);

    ~TableEditorWiring() override;
    const std::shared_ptr<TableEditHost>& host() const { return _host; }

private:
    TableEditorWiring(RichDocEditor& richEditor, Editor& editor);

    RichDocEditor& _richEditor;
    std::shared_ptr<TableEditHost> _host;
};

} // namespace zn
