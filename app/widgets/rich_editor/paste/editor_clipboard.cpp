#include "widgets/rich_editor/paste/editor_clipboard.h"
#include "widgets/rich_editor/paste/table_cell_image_paste.h"

#include "core/editor/paste/clipboard_reader.h"
#include "core/editor/paste/copy_cut.h"
#include "core/editor/paste/paste_pipeline.h"
#include "widgets/rich_doc_editor/rich_editing_session.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/rich_editor/wys_controller.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

namespace zn {

namespace {

QCoro::Task<void> runPaste(QPointer<EditorClipboard> self, PastePipeline* pipeline, ClipboardPayload payload)
{
    auto pasting = pipeline->paste(std::move(payload));
    const bool pasted = co_await pasting;
    if (self)
        Q_EMIT self->pasteFinished(pasted);
}

QCoro::Task<std::optional<QString>> importThroughHost(QPointer<RichDocEditor> e, QByteArray bytes, QString name)
{
    if (!e || !e->config().callbacks.onImportImageBytes)
        co_return std::nullopt;
    auto import = e->config().callbacks.onImportImageBytes(std::move(bytes), std::move(name));
    co_return co_await import;
}

QCoro::Task<QByteArray> readThroughHost(QPointer<RichDocEditor> e, QString url)
{
    if (!e || !e->config().callbacks.onImageResolve)
        co_return QByteArray();
    auto read = e->config().callbacks.onImageResolve(std::move(url));
    co_return co_await read;
}

} // namespace

EditorClipboard& EditorClipboard::of(RichDocEditor& editor)
{
    if (auto* c = editor.findChild<EditorClipboard*>(QString(), Qt::FindDirectChildrenOnly))
        return *c;
    return *new EditorClipboard(editor);
}

EditorClipboard::EditorClipboard(RichDocEditor& editor)
    : QObject(&editor)
    , _editor(editor)
{
    QPointer<RichDocEditor> e(&editor);
    PasteHost host;
    host.ops = [e]() -> EditingOps* {
        if (!e || !e->editing() || e->isLoadingDocument())
            return nullptr;
        return &e->editing()->ops();
    };
    host.importBytes = [e](QByteArray bytes, QString name) { return importThroughHost(e, std::move(bytes), std::move(name)); };
    host.readResource = [e](QString url) { return readThroughHost(e, std::move(url)); };
    host.noteId = [e] { return e ? e->config().settings.noteId : QString(); };
    host.toast = [e](const QString& m) {
        if (e)
            e->showEditorToast(m);
    };
    host.decorationHook = [e] {
        WysController* c = e ? e->config().controller : nullptr;
        return c && c->attached() == e && c->pasteHook && c->pasteHook();
    };
    host.downloadHtmlImages = [e] { return e && e->config().settings.pasteDownloadImages; };
    host.imageIntoActiveCell = [e](const QString& url) { return e && pasteImageIntoActiveTableCell(*e, url); };
    _pipeline = std::make_unique<PastePipeline>(host);

    CopyCutHost cc;
    cc.ops = host.ops;
    cc.writeText = [](const QString& text) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setText(text);
        // The clipboard may refuse (no owner, another program holding it): check it took the text.
        return clipboard->text() == text;
    };
    cc.readResource = host.readResource;
    cc.noteId = host.noteId;
    cc.noteHasPassword = [e] { return e && e->config().settings.hasNotePassword; };
    cc.toast = host.toast;
    _copyCut = std::make_unique<CopyCut>(cc);
}

EditorClipboard::~EditorClipboard() = default;

bool EditorClipboard::isPasting() const { return _pipeline->isPasting(); }

void EditorClipboard::paste()
{
    if (_pipeline->isPasting())
        return;
    _editor.markDirty();
    auto task = runPaste(QPointer<EditorClipboard>(this), _pipeline.get(),
                         clipboardPayloadFrom(QGuiApplication::clipboard()->mimeData()));
    Q_UNUSED(task);
}

void EditorClipboard::pasteAsPlainText()
{
    _editor.markDirty();
    _pipeline->pasteAsPlainText(QGuiApplication::clipboard()->text());
}

bool EditorClipboard::copy() { return _copyCut->copy(); }

bool EditorClipboard::cut()
{
    _editor.markDirty();
    return _copyCut->cut();
}

} // namespace zn
