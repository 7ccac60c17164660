#pragma once
#include "core/editor/editor.h"

#include <QString>

#include <optional>
#include <vector>

namespace zn {

// Images of a note that point at files on this machine ("file:///home/u/pic.png" or a bare
// absolute path) can be copied into the vault as attachments. Never at load: a note that
// arrived by sync, import or the local API could otherwise name any local file (a key, a
// password store) and have it copied silently into the vault. Copying is an explicit
// operation: the host lists the candidates, shows the user every path, and only after the
// user confirmed imports each file and calls replaceImageWithAttachment().

enum class ContentOrigin {
    local,   // written on this machine by the user
    outside, // arrived by sync, import, a package or the local API
};

struct LocalImageCandidate {
    QString nodeId;
    QString imageUrl;
    QString path; // what the confirmation names
};

// Image nodes whose URL names an existing regular file (no symlink, at most 50 MB) whose
// first bytes are those of a PNG, JPEG, GIF, WebP or BMP image. None at all for content
// from outside. Reads only the first bytes of each file; copies nothing.
std::vector<LocalImageCandidate> findLocalImageCandidates(const MutableDocument& document, ContentOrigin origin);

// Whether the file starts like a raster image (PNG, JPEG, GIF, WebP, BMP).
bool fileHasImageMagic(const QString& path);

// Replaces the image node nodeId by the same image pointing at the attachment the host's
// import gave (importResult holds an "att://" URL, possibly inside Markdown), with its
// "resource_id". False when the node is gone or is no image, or the result names no
// attachment; the document is then unchanged.
bool replaceImageWithAttachment(Editor& editor, const QString& nodeId, const std::optional<QString>& importResult);

} // namespace zn
