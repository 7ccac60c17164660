#pragma once
#include "core/editor/document_node.h"
#include "core/editor/paste/clipboard_payload.h"
#include "core/editor/paste/image_fetcher.h"

#include <QSet>
#include <QString>
#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zn {

class EditingOps;

// What the paste needs of the editor around it. Bytes are handed over in memory: no pasted
// or decrypted content is ever written to a temporary file on the way.
struct PasteHost {
    // The live editing operations; null once the editor is gone (checked after every wait).
    std::function<EditingOps*()> ops;
    // Stores bytes as an attachment of the open note under the name; answers its "att://"
    // link, none when nothing was stored.
    std::function<QCoro::Task<std::optional<QString>>(QByteArray bytes, QString name)> importBytes;
    // Reads a resource of the open note; empty when it cannot be read.
    std::function<QCoro::Task<QByteArray>(QString url)> readResource;
    std::function<QString()> noteId;
    std::function<void(const QString& message)> toast;
    // The host's own paste (decorations); true when it took the paste.
    std::function<bool()> decorationHook;
    // A pasted image while the selection lies in the table whose cell was last active goes
    // into that cell; true when it did (no image block is inserted then).
    std::function<bool(const QString& url)> imageIntoActiveCell;
    // Whether the images of pasted HTML are downloaded (else they stay links).
    std::function<bool()> downloadHtmlImages;
    ImageFetchLimits htmlImageLimits;
    // A pasted image address is one the user chose: its own limits (50 MiB, any host).
    ImageFetchLimits urlImageLimits = [] {
        ImageFetchLimits l;
        l.maxBytesPerImage = 50LL * 1024 * 1024;
        l.maxImages = 1;
        l.allowPrivateHosts = true;
        return l;
    }();
};

// Every paste into the block editor: the ordered chain of handlers (host decorations,
// clipboard image, files from the file manager, whiteboard block, one copied resource,
// image address, tab-separated table, HTML, the in-process rich copy, Markdown text, text
// mixing resource links) and plain text when none takes it. One undo snapshot ("paste")
// is pushed before the document changes, so one undo reverts the paste.
//
// Ctrl+V is guarded against a second Ctrl+V while the first runs; cancel() ends running
// downloads. The object may be destroyed while a paste waits: the paste then stops.
// UI thread only.
class PastePipeline {
public:
    explicit PastePipeline(PasteHost host);
    ~PastePipeline();
    PastePipeline(const PastePipeline&) = delete;
    PastePipeline& operator=(const PastePipeline&) = delete;

    // Ctrl+V and the menu's Paste. True when something was pasted or a handler took it.
    QCoro::Task<bool> paste(ClipboardPayload payload);
    void pasteAsPlainText(const QString& text);
    bool isPasting() const { return _pasting; }
    void cancel();
    // The log name of the handler that took the last paste; "PlainText" for the fallback.
    const QString& lastHandler() const { return _lastHandler; }

    // A node id new to this editor and absent from its document.
    QString uniqueNid();

    // Turns pasted HTML into nodes (images downloaded and stored as the host allows).
    QCoro::Task<std::optional<std::vector<NodePtr>>> htmlToNodes(QString html);

private:
    QCoro::Task<bool> runChain(ClipboardPayload payload);
    QCoro::Task<bool> handleImagePaste(ClipboardPayload payload);
    QCoro::Task<bool> handleFileUriPaste(ClipboardPayload payload);
    bool handleCanvasBlockPaste(const ClipboardPayload& payload);
    QCoro::Task<bool> handleInternalResourceTextPaste(ClipboardPayload payload);
    QCoro::Task<bool> handleImageUrlPaste(ClipboardPayload payload);
    bool handleTsvTablePaste(const ClipboardPayload& payload);
    QCoro::Task<bool> handleHtmlPaste(ClipboardPayload payload);
    QCoro::Task<bool> handleInternalRichClipboardPaste(ClipboardPayload payload);
    bool handleMarkdownTextPaste(const ClipboardPayload& payload);
    QCoro::Task<bool> handleMixedTextResourcePaste(ClipboardPayload payload);

    QCoro::Task<QString> downloadAndReplaceImages(QString markdown);
    QCoro::Task<std::optional<QString>> importCached(QByteArray bytes, QString name);
    QCoro::Task<bool> readableHere(QString url);
    bool sourceIsCurrentNote(const QString& sourceNoteId) const;
    void insertNodes(std::vector<NodePtr> nodes);
    void insertImage(const QString& url, const QString& name, bool image, std::optional<qint64> size = std::nullopt);
    std::vector<NodePtr> readMarkdown(const QString& markdown);
    void insertPlainText(const QString& text);

    PasteHost _host;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    std::unique_ptr<ImageFetcher> _fetcher;
    QSet<QString> _issued;
    QString _lastHandler;
    bool _pasting = false;
};

// Sanitised base name for an attachment named after a URL or file: no separators, no
// leading dots, no control characters; the fallback when nothing usable is left.
QString pasteResourceFileName(const QString& candidate, const QString& fallback);

} // namespace zn
