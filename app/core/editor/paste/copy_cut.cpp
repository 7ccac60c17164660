#include "core/editor/paste/copy_cut.h"

#include "core/editor/document_composer.h"
#include "core/editor/mutable_document.h"
#include "core/editor/ops/editing_ops.h"
#include "core/editor/paste/internal_rich_clipboard.h"
#include "core/editor/paste/paste_node_insertion.h"
#include "core/editor/paste/selection_copy.h"
#include "l10n/s.h"
#include "utils/log_categories.h"

namespace zn {

namespace {

using ReadFn = std::function<QCoro::Task<QByteArray>(QString url)>;

// Reads the copied resources one after another; a newer copy of the editor ends it.
QCoro::Task<void> readCopiedResources(QStringList refs, QString plainText, ReadFn read, std::shared_ptr<int> counter,
                                      int mine)
{
    for (const QString& ref : refs) {
        if (*counter != mine)
            co_return;
        QByteArray bytes;
        try {
            auto reading = read(ref);
            bytes = co_await reading;
        } catch (const std::exception& e) {
            qCWarning(lcEditor) << "[Copy] Failed to resolve a resource:" << e.what();
            continue;
        }
        if (*counter != mine)
            co_return;
        if (!bytes.isEmpty())
            InternalRichClipboard::instance().addResourceBytes(plainText, ref, std::move(bytes));
    }
}

} // namespace

CopyCut::CopyCut(CopyCutHost host)
    : _host(std::move(host))
{
}

CopyCut::~CopyCut() { *_alive = false; }

bool CopyCut::copyInto(bool forCut, bool& wroteText)
{
    wroteText = false;
    EditingOps* ops = _host.ops ? _host.ops() : nullptr;
    if (!ops)
        return false;
    const auto sel = ops->composer().selection();
    if (!sel || sel->isCollapsed()) {
        if (_host.toast)
            _host.toast(forCut ? S::tr(QStringLiteral("Select text to cut first"), QStringLiteral("请先选择要剪切的文本"))
                               : S::tr(QStringLiteral("Select text to copy first"), QStringLiteral("请先选择要复制的文本")));
        return false;
    }
    const std::optional<SelectionCopy> copied = copySelection(ops->document(), *sel);
    if (!copied)
        return false;
    if (!copied->plainText || copied->plainText->isEmpty())
        return true; // nothing to write: a selection of blocks without text
    if (!_host.writeText || !_host.writeText(*copied->plainText))
        return false;
    wroteText = true;
    const int mine = ++*_copyCounter;
    RichClipboardCopy rich;
    rich.plainText = *copied->plainText;
    rich.sourceNoteId = _host.noteId ? _host.noteId() : QString();
    rich.nodes = copied->nodes;
    const bool np = _host.noteHasPassword && _host.noteHasPassword();
    if (InternalRichClipboard::instance().store(std::move(rich), np) && _host.readResource && !copied->resourceRefs.isEmpty())
    {
        auto reading = readCopiedResources(copied->resourceRefs, *copied->plainText, _host.readResource, _copyCounter, mine);
        Q_UNUSED(reading);
    }
    return true;
}

bool CopyCut::copy()
{
    bool wrote = false;
    const bool ok = copyInto(false, wrote);
    if (ok && wrote && _host.toast)
        _host.toast(S::tr(QStringLiteral("Copied to clipboard"), QStringLiteral("已复制到剪贴板")));
    if (!ok && _host.ops && _host.ops() && _host.ops()->composer().selection()
        && !_host.ops()->composer().selection()->isCollapsed() && _host.toast)
        _host.toast(S::tr(QStringLiteral("Copy failed: the clipboard could not be written"),
                          QStringLiteral("复制失败：无法写入剪贴板")));
    return ok && wrote;
}

bool CopyCut::cut()
{
    EditingOps* ops = _host.ops ? _host.ops() : nullptr;
    if (!ops)
        return false;
    const auto sel = ops->composer().selection();
    bool wrote = false;
    if (!copyInto(true, wrote)) {
        if (sel && !sel->isCollapsed()) {
            // The selection stays where it is: nothing the user cut may get lost.
            qCWarning(lcEditor) << "[Copy] cut refused: the clipboard did not take the text";
            if (_host.toast)
                _host.toast(S::tr(QStringLiteral("Cut failed: the clipboard could not be written; nothing was removed"),
                                  QStringLiteral("剪切失败：无法写入剪贴板，未删除任何内容")));
        }
        return false;
    }
    deleteSelectionAcross(*ops, *sel, false);
    if (_host.toast)
        _host.toast(S::tr(QStringLiteral("Cut to clipboard"), QStringLiteral("已剪切到剪贴板")));
    return true;
}

} // namespace zn
