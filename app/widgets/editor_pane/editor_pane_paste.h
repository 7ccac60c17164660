#pragma once
#include <QByteArray>
#include <QString>
#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace zn {

struct EditorPaneServices;
struct RichDocEditorConfig;

// Hands the pane's attachment store to its editor for paste, copy and images: pasted bytes
// go to the window's own import when it has one (an editor window), else to the vault's
// attachments of the note; images are read back from the vault. Also passes the note's
// note-password state (its copies stay out of the in-process rich copy) and the setting
// that lets pasted HTML download its images.
void wirePanePaste(RichDocEditorConfig& config,
                   std::function<QCoro::Task<std::optional<QString>>(QByteArray bytes, QString fileName)> windowImport,
                   const EditorPaneServices& services, bool hasNotePassword, bool downloadImages);

} // namespace zn
