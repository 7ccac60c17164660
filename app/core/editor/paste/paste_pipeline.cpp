#include "core/editor/paste/paste_pipeline.h"

#include "core/editor/codec/json_variant.h"
#include "core/editor/codec/markdown_reader.h"
#include "core/editor/document_composer.h"
#include "core/editor/kx_table_node.h"
#include "core/editor/mutable_document.h"
#include "core/editor/ops/editing_ops.h"
#include "core/editor/paste/html_to_markdown.h"
#include "core/editor/paste/internal_rich_clipboard.h"
#include "core/editor/paste/paste_node_insertion.h"
#include "core/editor/paste/paste_text_rules.h"
#include "core/editor/paste/selection_copy.h"
#include "l10n/s.h"
#include "utils/log_categories.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <map>

namespace zn {

namespace {

// A file from the file manager larger than this is not read into memory for the note.
constexpr qint64 kPasteMaxFileBytes = 512LL * 1024 * 1024;

QString skippedImagesText()
{
    return S::tr(QStringLiteral("Some images were not copied into this note: the originals could not be read from the "
                                "source note, so they were skipped"),
                 QStringLiteral("有图片未能复制到本笔记：原图在源笔记里读不到，已跳过"));
}

QString imageExtForMime(const QString& mime)
{
    if (mime.contains(QLatin1String("jpeg")))
        return QStringLiteral(".jpg");
    if (mime.contains(QLatin1String("gif")))
        return QStringLiteral(".gif");
    if (mime.contains(QLatin1String("webp")))
        return QStringLiteral(".webp");
    if (mime.contains(QLatin1String("bmp")))
        return QStringLiteral(".bmp");
    return QStringLiteral(".png");
}

QString nowStamp() { return QString::number(QDateTime::currentMSecsSinceEpoch()); }

// Same node with a new id, and with its references moved to the new resources.
NodePtr rewrittenNode(const NodePtr& node, const QString& newId, const std::map<QString, QString>& newUrls,
                      const std::map<QString, QString>& newIds)
{
    NodeMetadata md = node->metadata();
    const QString captionFor = md.string(QStringLiteral("_captionFor"));
    if (!captionFor.isEmpty() && newIds.count(captionFor))
        md.set(QStringLiteral("_captionFor"), newIds.at(captionFor));
    const auto moved = [&](const QString& ref) -> std::optional<QString> {
        if (const auto it = newUrls.find(ref); it != newUrls.end())
            return it->second;
        return std::nullopt;
    };
    if (const auto* img = dynamic_cast<const ImageNode*>(node.get())) {
        QString url = img->imageUrl();
        if (const auto to = moved(url.trimmed())) {
            url = *to;
            if (const auto rid = attachmentResourceId(url))
                md.set(QStringLiteral("resource_id"), *rid);
        }
        return std::make_shared<ImageNode>(newId, url, img->altText(), md);
    }
    if (md.string(node_keys::kxBlockType) == QLatin1String("asset"))
        if (const auto to = moved(md.string(QStringLiteral("resource_id")).trimmed()))
            md.set(QStringLiteral("resource_id"), *to);
    return node->withId(newId)->withMetadata(md);
}

} // namespace

QString pasteResourceFileName(const QString& candidate, const QString& fallback)
{
    QString name = candidate;
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    QString clean;
    for (const QChar c : std::as_const(name))
        if (c.unicode() >= 0x20 && c != QChar(0x7F))
            clean += c;
    while (clean.contains(QStringLiteral("..")))
        clean.replace(QStringLiteral(".."), QStringLiteral("."));
    while (clean.startsWith(QLatin1Char('.')) || clean.startsWith(QLatin1Char('_')) || clean.startsWith(QLatin1Char(' ')))
        clean.remove(0, 1);
    clean = clean.trimmed().left(120);
    if (clean.isEmpty() || !clean.contains(QLatin1Char('.')))
        return fallback;
    return clean;
}

PastePipeline::PastePipeline(PasteHost host)
    : _host(std::move(host))
{
}

PastePipeline::~PastePipeline()
{
    *_alive = false;
    cancel();
}

void PastePipeline::cancel()
{
    if (_fetcher)
        _fetcher->cancel();
}

QString PastePipeline::uniqueNid()
{
    EditingOps* ops = _host.ops ? _host.ops() : nullptr;
    for (;;) {
        const QString id = ops ? ops->newNodeId()
                               : QStringLiteral("n_%1_%2").arg(QDateTime::currentMSecsSinceEpoch() * 1000).arg(_issued.size());
        if (_issued.contains(id) || (ops && ops->document().contains(id)))
            continue;
        _issued.insert(id);
        return id;
    }
}

std::vector<NodePtr> PastePipeline::readMarkdown(const QString& markdown)
{
    MarkdownReadOptions options;
    options.newNodeId = [this] { return uniqueNid(); };
    options.chineseUi = S::isZh();
    return MarkdownReader::read(markdown, options);
}

void PastePipeline::insertNodes(std::vector<NodePtr> nodes)
{
    EditingOps* ops = _host.ops ? _host.ops() : nullptr;
    if (!ops || nodes.empty())
        return;
    insertParsedNodesAtCaret(*ops, std::move(nodes));
}

void PastePipeline::insertPlainText(const QString& text)
{
    EditingOps* ops = _host.ops ? _host.ops() : nullptr;
    if (!ops || text.isEmpty())
        return;
    insertPlainTextAtCaret(*ops, text);
}

void PastePipeline::insertImage(const QString& url, const QString& name, bool image, std::optional<qint64> size)
{
    if (image) {
        if (_host.imageIntoActiveCell && _host.imageIntoActiveCell(url))
            return;
        insertNodes({makeImageBlock(uniqueNid(), url)});
        return;
    }
    // An attachment block always has a line below it for the caret.
    insertNodes({makeAssetBlock(uniqueNid(), name, url, size),
                 std::make_shared<ParagraphNode>(uniqueNid(), AttributedText(QString(QChar(0x200B))))});
}

void PastePipeline::pasteAsPlainText(const QString& text)
{
    EditingOps* ops = _host.ops ? _host.ops() : nullptr;
    if (!ops)
        return;
    ops->pushSnapshot(QStringLiteral("paste-plain"), false);
    _lastHandler = QStringLiteral("PlainText");
    insertPlainText(text);
}

QCoro::Task<bool> PastePipeline::paste(ClipboardPayload payload)
{
    if (_pasting)
        co_return false;
    const std::shared_ptr<bool> alive = _alive;
    EditingOps* ops = _host.ops ? _host.ops() : nullptr;
    if (!ops)
        co_return false;
    _pasting = true;
    _lastHandler.clear();
    ops->pushSnapshot(QStringLiteral("paste"), false);
    if (isCaretInStructuralBlock(*ops)) {
        _pasting = false;
        _lastHandler = QStringLiteral("PlainText");
        insertPlainText(payload.text);
        co_return !payload.text.isEmpty();
    }
    bool claimed = false;
    try {
        auto chain = runChain(payload);
        claimed = co_await chain;
    } catch (const std::exception& e) {
        qCWarning(lcEditor) << "[PASTE-DIAG] paste failed:" << e.what();
        if (*alive) {
            _pasting = false;
            if (_host.toast)
                _host.toast(S::tr(QStringLiteral("Paste failed"), QStringLiteral("粘贴失败")));
        }
        co_return false;
    }
    if (!*alive)
        co_return false;
    _pasting = false;
    if (claimed)
        co_return true;
    _lastHandler = QStringLiteral("PlainText");
    insertPlainText(payload.text);
    co_return !payload.text.isEmpty();
}

QCoro::Task<bool> PastePipeline::runChain(ClipboardPayload payload)
{
    const std::shared_ptr<bool> alive = _alive;
    const auto claim = [this](const char* name) {
        _lastHandler = QString::fromLatin1(name);
        qCInfo(lcEditor) << "[PASTE-DIAG] intercepted by:" << name;
        return true;
    };
    if (_host.decorationHook) {
        bool took = false;
        try {
            took = _host.decorationHook();
        } catch (const std::exception& e) {
            qCWarning(lcEditor) << "[PASTE-DIAG] pasteHook error:" << e.what();
        }
        if (took)
            co_return claim("pasteHook (decoration)");
    }
    {
        auto t = handleImagePaste(payload);
        if (co_await t)
            co_return *alive && claim("ImagePaste");
    }
    if (!*alive)
        co_return false;
    {
        auto t = handleFileUriPaste(payload);
        if (co_await t)
            co_return *alive && claim("FileUriPaste");
    }
    if (!*alive)
        co_return false;
    if (handleCanvasBlockPaste(payload))
        co_return claim("CanvasBlockPaste");
    {
        auto t = handleInternalResourceTextPaste(payload);
        if (co_await t)
            co_return *alive && claim("InternalResourceText");
    }
    if (!*alive)
        co_return false;
    {
        auto t = handleImageUrlPaste(payload);
        if (co_await t)
            co_return *alive && claim("ImageUrlPaste");
    }
    if (!*alive)
        co_return false;
    if (handleTsvTablePaste(payload))
        co_return claim("TsvTablePaste");
    {
        auto t = handleHtmlPaste(payload);
        if (co_await t)
            co_return *alive && claim("HtmlPaste");
    }
    if (!*alive)
        co_return false;
    {
        auto t = handleInternalRichClipboardPaste(payload);
        if (co_await t)
            co_return *alive && claim("InternalRichClipboard");
    }
    if (!*alive)
        co_return false;
    if (handleMarkdownTextPaste(payload))
        co_return claim("MarkdownTextPaste");
    {
        auto t = handleMixedTextResourcePaste(payload);
        if (co_await t)
            co_return *alive && claim("MixedTextResourcePaste");
    }
    qCInfo(lcEditor) << "[PASTE-DIAG] NO handler matched — falling through to plain text";
    co_return false;
}

// --- Image data -------------------------------------------------------------------------

QCoro::Task<bool> PastePipeline::handleImagePaste(ClipboardPayload payload)
{
    if (!payload.hasImage())
        co_return false;
    // A spreadsheet selection carries its picture too: it pastes as a table.
    if (payload.text.contains(QLatin1Char('\t')) && payload.text.contains(QLatin1Char('\n')))
        co_return false;
    if (!_host.importBytes)
        co_return false;
    const std::shared_ptr<bool> alive = _alive;
    const QString name = QStringLiteral("pasted-") + nowStamp() + imageExtForMime(payload.imageMime);
    auto import = _host.importBytes(payload.imageBytes, name);
    const std::optional<QString> link = co_await import;
    if (!*alive)
        co_return true;
    if (!link || link->isEmpty()) {
        if (_host.toast)
            _host.toast(S::tr(QStringLiteral("The image could not be added to the note"), QStringLiteral("图片未能加入笔记")));
        co_return true;
    }
    insertImage(*link, name, true);
    co_return true;
}

// --- Files from the file manager --------------------------------------------------------

QCoro::Task<bool> PastePipeline::handleFileUriPaste(ClipboardPayload payload)
{
    // Only the file manager's formats name files: a line of plain text that looks like a
    // path is text, never a file to read.
    if (payload.fileUrls.isEmpty() || !_host.importBytes)
        co_return false;
    const std::shared_ptr<bool> alive = _alive;
    int inserted = 0;
    for (const QUrl& url : std::as_const(payload.fileUrls)) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo info(url.toLocalFile());
        if (!info.exists() || !info.isFile() || info.isSymLink())
            continue;
        if (info.size() > kPasteMaxFileBytes) {
            if (_host.toast)
                _host.toast(S::tr(QStringLiteral("%1 is too large to attach").arg(info.fileName()),
                                  QStringLiteral("%1 太大，无法附加").arg(info.fileName())));
            continue;
        }
        QFile f(info.filePath());
        if (!f.open(QIODevice::ReadOnly)) {
            qCWarning(lcEditor) << "File URI paste error: cannot read a pasted file";
            continue;
        }
        QByteArray bytes = f.readAll();
        const qint64 size = bytes.size();
        const QString name = pasteResourceFileName(info.fileName(), QStringLiteral("attachment-") + nowStamp());
        auto import = _host.importBytes(std::move(bytes), name);
        const std::optional<QString> link = co_await import;
        if (!*alive)
            co_return true;
        if (!link || link->isEmpty())
            continue;
        insertImage(*link, name, isImageName(name, ImageNameSet::files), size);
        ++inserted;
    }
    co_return inserted > 0;
}

// --- Whiteboard block -------------------------------------------------------------------

bool PastePipeline::handleCanvasBlockPaste(const ClipboardPayload& payload)
{
    const QString t = payload.text.trimmed();
    if (t.size() < 20 || !t.startsWith(QLatin1Char('{')) || !t.contains(QLatin1String("\"kx_block\""))
        || !t.contains(QLatin1String("\"canvas\"")))
        return false;
    const OrderedJson j = OrderedJson::parse(t.toStdString(), nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("v") || j["v"] != 1 || !j.contains("kx_block")
        || j["kx_block"] != "canvas" || !j.contains("data") || !j["data"].is_object())
        return false;
    NodeMetadata md;
    md.set(node_keys::kxBlockType, QStringLiteral("canvas"));
    md.set(QStringLiteral("canvasData"), jsonToVariant(j["data"]));
    const QString zw(QChar(0x200B));
    insertNodes({std::make_shared<ParagraphNode>(uniqueNid(), AttributedText(zw), md),
                 std::make_shared<ParagraphNode>(uniqueNid(), AttributedText(zw))});
    return true;
}

// --- Resources copied inside the program -------------------------------------------------

bool PastePipeline::sourceIsCurrentNote(const QString& sourceNoteId) const
{
    return !sourceNoteId.isEmpty() && _host.noteId && sourceNoteId == _host.noteId();
}

QCoro::Task<std::optional<QString>> PastePipeline::importCached(QByteArray bytes, QString name)
{
    if (!_host.importBytes || bytes.isEmpty())
        co_return std::nullopt;
    try {
        auto import = _host.importBytes(std::move(bytes), pasteResourceFileName(name, QStringLiteral("attachment-") + nowStamp()));
        std::optional<QString> link = co_await import;
        if (link && !link->trimmed().isEmpty())
            co_return link->trimmed();
    } catch (const std::exception& e) {
        qCWarning(lcEditor) << "[Paste] Failed to import cached resource:" << e.what();
    }
    co_return std::nullopt;
}

QCoro::Task<bool> PastePipeline::readableHere(QString url)
{
    if (!_host.readResource)
        co_return false;
    try {
        auto read = _host.readResource(std::move(url));
        const QByteArray bytes = co_await read;
        co_return !bytes.isEmpty();
    } catch (const std::exception& e) {
        qCDebug(lcEditor) << "[Paste] resource not readable here:" << e.what();
    }
    co_return false;
}

QCoro::Task<bool> PastePipeline::handleInternalResourceTextPaste(ClipboardPayload payload)
{
    const QString t = payload.text.trimmed();
    if (t.isEmpty() || t.contains(QLatin1Char('\n')) || t.contains(QLatin1Char('\r')))
        co_return false;
    const ResourceClipboardText res = decodeInternalResourceClipboardText(t);
    if (!isAttachmentUrl(res.url))
        co_return false;
    const std::shared_ptr<bool> alive = _alive;
    QString name = res.displayName.trimmed().isEmpty() ? resourceNameOfUrl(res.url) : res.displayName.trimmed();
    if (name.isEmpty())
        name = QStringLiteral("attachment");
    const bool image = isImageName(name, ImageNameSet::resourceText) || isImageName(res.url, ImageNameSet::resourceText);
    QString url = res.url;
    bool reimported = false;
    const std::optional<RichClipboardCopy> copy = InternalRichClipboard::instance().copyFor(t);
    if (copy && !sourceIsCurrentNote(copy->sourceNoteId))
        if (const auto it = copy->resourceBytes.find(res.url); it != copy->resourceBytes.end()) {
            auto import = importCached(it->second, name);
            const std::optional<QString> fresh = co_await import;
            if (!*alive)
                co_return true;
            if (fresh) {
                url = *fresh;
                reimported = true;
            }
        }
    if (!reimported && !(copy && sourceIsCurrentNote(copy->sourceNoteId))) {
        auto check = readableHere(url);
        const bool ok = co_await check;
        if (!*alive)
            co_return true;
        if (!ok) {
            if (_host.toast)
                _host.toast(skippedImagesText());
            co_return true;
        }
    }
    insertImage(url, name, image);
    co_return true;
}

QCoro::Task<bool> PastePipeline::handleMixedTextResourcePaste(ClipboardPayload payload)
{
    const QString text = payload.text;
    if (text.isEmpty() || (!text.contains(QLatin1String("att://")) && !text.contains(QLatin1String("attachment://"))))
        co_return false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool anyLink = false;
    for (const QString& l : lines)
        anyLink |= isAttachmentUrl(l.trimmed());
    if (lines.size() < 2 || !anyLink)
        co_return false;
    const std::shared_ptr<bool> alive = _alive;
    const std::optional<RichClipboardCopy> copy = InternalRichClipboard::instance().copyFor(text);
    const bool sameNote = copy && sourceIsCurrentNote(copy->sourceNoteId);
    std::vector<NodePtr> nodes;
    int skipped = 0;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (!isAttachmentUrl(line)) {
            nodes.push_back(std::make_shared<ParagraphNode>(uniqueNid(), AttributedText(line)));
            continue;
        }
        const ResourceClipboardText res = decodeInternalResourceClipboardText(line);
        const QString name = res.displayName.isEmpty() ? resourceNameOfUrl(res.url) : res.displayName;
        const bool image = isImageName(name, ImageNameSet::mixedText) || isImageName(res.url, ImageNameSet::mixedText);
        QString url = res.url;
        bool reimported = false;
        if (copy && !sameNote)
            if (const auto it = copy->resourceBytes.find(res.url); it != copy->resourceBytes.end()) {
                auto import = importCached(it->second, name);
                const std::optional<QString> fresh = co_await import;
                if (!*alive)
                    co_return true;
                if (fresh) {
                    url = *fresh;
                    reimported = true;
                }
            }
        if (!reimported && !sameNote) {
            auto check = readableHere(url);
            const bool ok = co_await check;
            if (!*alive)
                co_return true;
            if (!ok) {
                ++skipped;
                continue;
            }
        }
        if (image) {
            const QString id = uniqueNid();
            nodes.push_back(makeImageBlock(id, url));
            nodes.push_back(makeImageCaption(uniqueNid(), id));
        } else {
            nodes.push_back(makeAssetBlock(uniqueNid(), name, url));
        }
    }
    if (skipped > 0 && _host.toast)
        _host.toast(skippedImagesText());
    if (nodes.empty())
        co_return skipped > 0;
    qCInfo(lcEditor) << "[WYS] _handleMixedTextResourcePaste: inserting" << nodes.size() << "nodes";
    insertNodes(std::move(nodes));
    co_return true;
}

// --- An image address -------------------------------------------------------------------

QCoro::Task<bool> PastePipeline::handleImageUrlPaste(ClipboardPayload payload)
{
    const QString t = payload.text.trimmed();
    if (!isImageWebUrl(t) || !_host.importBytes)
        co_return false;
    const std::shared_ptr<bool> alive = _alive;
    EditingOps* ops = _host.ops ? _host.ops() : nullptr;
    const QString caretBlock = ops && ops->composer().selection() ? ops->composer().selection()->extent.nodeId : QString();
    if (_host.toast)
        _host.toast(S::tr(QStringLiteral("Downloading image…"), QStringLiteral("正在下载图片…")));
    _fetcher = std::make_unique<ImageFetcher>(_host.urlImageLimits);
    const QUrl url(t, QUrl::StrictMode);
    auto fetch = _fetcher->fetch(url);
    const FetchResult got = co_await fetch;
    if (!*alive)
        co_return false;
    if (got.outcome != FetchOutcome::ok || got.bytes.isEmpty()) {
        if (_host.toast)
            _host.toast(S::tr(QStringLiteral("Image download failed"), QStringLiteral("图片下载失败")));
        co_return false;
    }
    ops = _host.ops ? _host.ops() : nullptr;
    if (!ops || (!caretBlock.isEmpty() && !ops->document().contains(caretBlock)))
        co_return false;
    const QString name = pasteResourceFileName(resourceNameOfUrl(t), QStringLiteral("image_") + nowStamp() + QStringLiteral(".png"));
    auto import = _host.importBytes(got.bytes, name);
    const std::optional<QString> link = co_await import;
    if (!*alive || !link || link->isEmpty())
        co_return false;
    insertImage(*link, name, true);
    co_return true;
}

// --- Tab-separated table ----------------------------------------------------------------

bool PastePipeline::handleTsvTablePaste(const ClipboardPayload& payload)
{
    const TsvParse parsed = parseTsvTable(payload.text);
    if (parsed.verdict == TsvVerdict::notTable)
        return false;
    if (parsed.verdict == TsvVerdict::tooLarge) {
        // Too large to edit as a table: its text goes in as it is.
        qCInfo(lcEditor) << "[TSV Paste] grid over the cap: pasted as text";
        insertPlainText(payload.text);
        return true;
    }
    KXTableNode::Grid grid;
    grid.reserve(parsed.table.rows.size());
    for (const QStringList& row : parsed.table.rows) {
        std::vector<AttributedText> cells;
        cells.reserve(size_t(row.size()));
        for (const QString& c : row)
            cells.emplace_back(c);
        grid.push_back(std::move(cells));
    }
    NodeMetadata md;
    if (payload.html && !payload.html->isEmpty()) {
        const TableMergeRegions tables = HtmlToMarkdown::extractMergedCells(*payload.html);
        if (!tables.empty() && !tables.front().empty()) {
            OrderedJson kept = OrderedJson::array();
            for (const MergeRegion& r : tables.front())
                if (r.endRow < int(grid.size()) && r.endCol < parsed.table.columns)
                    kept.push_back(OrderedJson{{"startRow", r.startRow}, {"startCol", r.startCol}, {"endRow", r.endRow}, {"endCol", r.endCol}});
            if (!kept.empty()) {
                qCInfo(lcEditor) << "[TSV Paste] Extracted" << kept.size() << "merge regions from HTML";
                md.set(QStringLiteral("mergedCells"), jsonToVariant(kept));
            }
        }
    }
    insertNodes({std::make_shared<KXTableNode>(std::move(grid), uniqueNid(), KXTableNode::ImageGrid{}, md)});
    return true;
}

// --- HTML -------------------------------------------------------------------------------

QCoro::Task<bool> PastePipeline::handleHtmlPaste(ClipboardPayload payload)
{
    if (!payload.html || payload.html->isEmpty())
        co_return false;
    if (!htmlHasRichTags(*payload.html)) {
        qCDebug(lcEditor) << "[WYS] _handleHtmlPaste: skipped — no rich tags in" << payload.html->size() << "chars";
        co_return false;
    }
    const std::shared_ptr<bool> alive = _alive;
    auto convert = htmlToNodes(*payload.html);
    std::optional<std::vector<NodePtr>> nodes = co_await convert;
    if (!*alive || !nodes || nodes->empty())
        co_return false;
    qCInfo(lcEditor) << "[WYS] _handleHtmlPaste: inserting" << nodes->size() << "nodes";
    insertNodes(std::move(*nodes));
    co_return true;
}

QCoro::Task<std::optional<std::vector<NodePtr>>> PastePipeline::htmlToNodes(QString html)
{
    const std::shared_ptr<bool> alive = _alive;
    HtmlMarkdown converted = HtmlToMarkdown::convert(html);
    if (converted.markdown.trimmed().isEmpty()) {
        qCInfo(lcEditor) << "[HtmlPasteHandler] HTML to Markdown conversion returned empty";
        co_return std::nullopt;
    }
    auto images = downloadAndReplaceImages(converted.markdown);
    QString markdown = co_await images;
    if (!*alive)
        co_return std::nullopt;
    static const QRegularExpression linkedImage(QStringLiteral("\\[(!\\[[^\\]]*\\]\\([^)]+\\))\\]\\([^)]+\\)"));
    markdown.replace(linkedImage, QStringLiteral("\\1"));
    std::vector<NodePtr> nodes = readMarkdown(markdown);
    size_t t = 0;
    for (NodePtr& n : nodes) {
        if (t >= converted.tables.size())
            break;
        const auto* table = dynamic_cast<const KXTableNode*>(n.get());
        if (!table)
            continue;
        const std::vector<MergeRegion>& regions = converted.tables[t++];
        OrderedJson kept = OrderedJson::array();
        for (const MergeRegion& r : regions)
            if (r.endRow < table->rowCount() && r.endCol < table->colCount() && r.startRow >= 0 && r.startCol >= 0)
                kept.push_back(OrderedJson{{"startRow", r.startRow}, {"startCol", r.startCol}, {"endRow", r.endRow}, {"endCol", r.endCol}});
        if (kept.empty())
            continue;
        NodeMetadata md = table->metadata();
        md.set(QStringLiteral("mergedCells"), jsonToVariant(kept));
        n = table->copyWith(std::nullopt, std::nullopt, md);
    }
    co_return nodes;
}

QCoro::Task<QString> PastePipeline::downloadAndReplaceImages(QString markdown)
{
    static const QRegularExpression imageRe(QStringLiteral("!\\[([^\\]]*)\\]\\(([^)]+)\\)"));
    struct Found {
        qsizetype at = 0;
        qsizetype length = 0;
        QString alt;
        QString target;
        QString replacement;
    };
    std::vector<Found> found;
    for (auto it = imageRe.globalMatch(markdown); it.hasNext();) {
        const auto m = it.next();
        found.push_back({m.capturedStart(), m.capturedLength(), m.captured(1), m.captured(2), m.captured()});
    }
    if (found.empty())
        co_return markdown;
    const std::shared_ptr<bool> alive = _alive;
    const bool download = !_host.downloadHtmlImages || _host.downloadHtmlImages();
    _fetcher = std::make_unique<ImageFetcher>(_host.htmlImageLimits);
    int stored = 0;
    for (Found& f : found) {
        const QUrl url(f.target, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
            continue; // data and local addresses stay as written
        const QString asLink = QStringLiteral("[") + (f.alt.isEmpty() ? f.target : f.alt) + QStringLiteral("](") + f.target + QLatin1Char(')');
        f.replacement = asLink;
        if (!download || !_host.importBytes)
            continue;
        auto fetch = _fetcher->fetch(url);
        FetchResult got = co_await fetch;
        if (!*alive)
            co_return markdown;
        if (got.outcome == FetchOutcome::ok && !got.bytes.isEmpty() && !looksLikeImageBytes(got.bytes)) {
            got.bytes.clear();
            if (const auto rewritten = rewriteUnsupportedFormatUrl(url)) {
                auto retry = _fetcher->fetch(*rewritten);
                FetchResult again = co_await retry;
                if (!*alive)
                    co_return markdown;
                if (again.outcome == FetchOutcome::ok && looksLikeImageBytes(again.bytes))
                    got = std::move(again);
            }
        }
        if (got.outcome != FetchOutcome::ok || got.bytes.isEmpty())
            continue;
        const QString last = url.path(QUrl::FullyEncoded).section(QLatin1Char('/'), -1);
        const QString name = pasteResourceFileName(QUrl::fromPercentEncoding(last.toUtf8()),
                                                   QStringLiteral("image_") + nowStamp() + QStringLiteral(".png"));
        auto import = _host.importBytes(got.bytes, name);
        const std::optional<QString> link = co_await import;
        if (!*alive)
            co_return markdown;
        if (link && !link->isEmpty()) {
            f.replacement = QStringLiteral("![") + f.alt + QStringLiteral("](") + *link + QLatin1Char(')');
            ++stored;
        }
    }
    _fetcher.reset();
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        markdown.replace(it->at, it->length, it->replacement);
    qCInfo(lcEditor) << "[HtmlPasteHandler] Downloaded" << stored << "/" << found.size() << "images";
    co_return markdown;
}

// --- The in-process rich copy -----------------------------------------------------------

QCoro::Task<bool> PastePipeline::handleInternalRichClipboardPaste(ClipboardPayload payload)
{
    if (payload.text.isEmpty())
        co_return false;
    std::optional<RichClipboardCopy> copy = InternalRichClipboard::instance().copyFor(payload.text);
    if (!copy || copy->nodes.empty())
        co_return false;
    const std::shared_ptr<bool> alive = _alive;
    const bool sameNote = sourceIsCurrentNote(copy->sourceNoteId);
    std::map<QString, QString> newUrls;
    QSet<QString> keep;
    if (!sameNote) {
        for (const auto& [ref, bytes] : copy->resourceBytes) {
            QString name = QStringLiteral("attachment");
            if (const auto rid = attachmentResourceId(ref))
                name = *rid;
            auto import = importCached(bytes, name);
            const std::optional<QString> fresh = co_await import;
            if (!*alive)
                co_return true;
            if (!fresh)
                continue;
            newUrls[ref] = *fresh;
            keep.insert(*fresh);
        }
    }
    // Blocks whose resource this note can read neither from the copy nor itself are left out.
    QSet<QString> dropped;
    if (!sameNote) {
        for (const NodePtr& n : copy->nodes) {
            const QString ref = resourceRefOfNode(*n);
            if (ref.isEmpty() || newUrls.count(ref) || keep.contains(ref))
                continue;
            auto check = readableHere(ref);
            const bool ok = co_await check;
            if (!*alive)
                co_return true;
            if (!ok)
                dropped.insert(n->id());
        }
        for (const NodePtr& n : copy->nodes)
            if (dropped.contains(n->metadata().string(QStringLiteral("_captionFor"))))
                dropped.insert(n->id());
        if (!dropped.isEmpty() && _host.toast)
            _host.toast(skippedImagesText());
    }
    std::map<QString, QString> newIds;
    for (const NodePtr& n : copy->nodes)
        if (!dropped.contains(n->id()))
            newIds[n->id()] = uniqueNid();
    std::vector<NodePtr> nodes;
    for (const NodePtr& n : copy->nodes)
        if (!dropped.contains(n->id()))
            nodes.push_back(rewrittenNode(n, newIds.at(n->id()), newUrls, newIds));
    if (nodes.empty())
        co_return false;
    qCInfo(lcEditor) << "[WYS] _handleInternalRichClipboardPaste: inserting" << nodes.size() << "nodes";
    insertNodes(std::move(nodes));
    co_return true;
}

// --- Markdown text ----------------------------------------------------------------------

bool PastePipeline::handleMarkdownTextPaste(const ClipboardPayload& payload)
{
    if (payload.text.isEmpty() || !looksLikeMarkdown(payload.text))
        return false;
    QString md = payload.text;
    md.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    std::vector<NodePtr> nodes = readMarkdown(md);
    if (nodes.empty())
        return false;
    insertNodes(std::move(nodes));
    return true;
}

} // namespace zn
