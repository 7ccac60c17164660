#pragma once
#include "core/editor/paste/clipboard_payload.h"

class QMimeData;

namespace zn {

// Reads what a paste uses from the clipboard's data, once: plain text, HTML, the first
// image in the order PNG, JPEG, GIF, WebP, BMP (another image Qt offers is encoded as PNG),
// and files named by the file manager (text/uri-list, x-special/gnome-copied-files; local
// files only). Null data gives an empty payload. UI thread (the clipboard's data).
ClipboardPayload clipboardPayloadFrom(const QMimeData* mime);

} // namespace zn
