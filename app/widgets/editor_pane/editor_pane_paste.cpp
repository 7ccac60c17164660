#include "widgets/editor_pane/editor_pane_paste.h"

#include "widgets/editor_pane/editor_pane.h"
#include "widgets/rich_editor/rich_doc_editor_config.h"

namespace zn {

void wirePanePaste(RichDocEditorConfig& config,
                   std::function<QCoro::Task<std::optional<QString>>(QByteArray bytes, QString fileName)> windowImport,
                   const EditorPaneServices& services, bool hasNotePassword, bool downloadImages)
{
    const QString noteId = config.settings.noteId;
    config.settings.hasNotePassword = hasNotePassword;
    config.settings.pasteDownloadImages = downloadImages;
    if (windowImport) {
        config.callbacks.onImportImageBytes = std::move(windowImport);
    } else if (services.importAttachment) {
        config.callbacks.onImportImageBytes = [import = services.importAttachment, noteId](QByteArray bytes, QString name) {
            return import(noteId, std::move(bytes), std::move(name));
        };
    }
    if (services.readAttachment)
        config.callbacks.onImageResolve = [read = services.readAttachment, noteId](QString url) {
            return read(noteId, std::move(url));
        };
}

} // namespace zn
