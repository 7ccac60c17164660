// The pane's title as the note header edits it.
#include "widgets/editor_pane/editor_pane.h"

#include "models/note_entry.h"
#include "widgets/editor_pane/pane_header_wiring.h"

#include <QLineEdit>

namespace zn {

QLineEdit* EditorPane::titleField() const
{
    if (QLineEdit* header = _headerWiring ? _headerWiring->titleField() : nullptr)
        return header;
    return _titleEdit;
}

void EditorPane::commitHeaderTitle(const QString& title)
{
    // The pane's own field stays the one place a title is committed from (rename, sync).
    if (!_state.titleAtEditStart)
        _state.titleAtEditStart = _config.note->title();
    _titleEdit->setText(title);
    commitTitle(false);
}

} // namespace zn
