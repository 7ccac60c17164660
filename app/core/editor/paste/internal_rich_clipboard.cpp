#include "core/editor/paste/internal_rich_clipboard.h"

#include "utils/log_categories.h"

namespace zn {

InternalRichClipboard& InternalRichClipboard::instance()
{
    static InternalRichClipboard clipboard;
    return clipboard;
}

bool InternalRichClipboard::store(RichClipboardCopy copy, bool sourceHasNotePassword)
{
    clear();
    if (sourceHasNotePassword) {
        qCDebug(lcEditor) << "[Copy] rich copy skipped: the note has a note password";
        return false;
    }
    std::map<QString, QByteArray> bytes = std::move(copy.resourceBytes);
    copy.resourceBytes.clear();
    _copy = std::move(copy);
    for (auto& [ref, b] : bytes)
        addResourceBytes(_copy->plainText, ref, std::move(b));
    return true;
}

void InternalRichClipboard::clear()
{
    _copy.reset();
    _heldBytes = 0;
}

bool InternalRichClipboard::matches(const QString& clipboardText) const
{
    return _copy && !_copy->plainText.isNull() && clipboardText.trimmed() == _copy->plainText.trimmed();
}

std::optional<RichClipboardCopy> InternalRichClipboard::copyFor(const QString& clipboardText) const
{
    if (!matches(clipboardText))
        return std::nullopt;
    return _copy;
}

bool InternalRichClipboard::addResourceBytes(const QString& plainText, const QString& reference, QByteArray bytes)
{
    if (!_copy || _copy->plainText != plainText || bytes.isEmpty() || _copy->resourceBytes.count(reference))
        return false;
    if (_heldBytes + bytes.size() > kMaxResourceBytes) {
        qCDebug(lcEditor) << "[Copy] resource left out of the rich copy: size cap";
        return false;
    }
    _heldBytes += bytes.size();
    _copy->resourceBytes.emplace(reference, std::move(bytes));
    return true;
}

} // namespace zn
