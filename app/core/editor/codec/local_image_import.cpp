#include "core/editor/codec/local_image_import.h"

#include "core/editor/codec/legacy_content_migrations.h"
#include "core/editor/default_edit_commands.h"
#include "utils/log_categories.h"

#include <QFile>
#include <QFileInfo>

namespace zn {

namespace {

constexpr qint64 kMaxImageBytes = 50LL * 1024 * 1024;

} // namespace

bool fileHasImageMagic(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile() || info.size() > kMaxImageBytes)
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(12);
    if (head.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)))
        return true;
    if (head.startsWith(QByteArray("\xff\xd8\xff", 3)))
        return true;
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return true;
    if (head.size() >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WEBP")
        return true;
    return head.startsWith("BM") && info.size() > 26;
}

std::vector<LocalImageCandidate> findLocalImageCandidates(const MutableDocument& document, ContentOrigin origin)
{
    std::vector<LocalImageCandidate> out;
    if (origin != ContentOrigin::local)
        return out;
    for (const auto& node : document.nodes()) {
        const auto* image = dynamic_cast<const ImageNode*>(node.get());
        if (!image)
            continue;
        const auto path = tryLocalFilePathFromImageUrl(image->imageUrl());
        if (!path || !fileHasImageMagic(*path))
            continue;
        out.push_back({image->id(), image->imageUrl(), *path});
    }
    return out;
}

bool replaceImageWithAttachment(Editor& editor, const QString& nodeId, const std::optional<QString>& importResult)
{
    const auto image = editor.document().nodeAs<ImageNode>(nodeId);
    if (!image)
        return false;
    const auto url = coerceToAttachmentUrl(importResult);
    if (!url) {
        qCWarning(lcEditor) << "local image import gave no attachment address; image left as it was";
        return false;
    }
    NodeMetadata md = image->metadata();
    if (const QString rid = resourceIdFromAttachmentUrl(*url); !rid.isEmpty())
        md.set(QStringLiteral("resource_id"), rid);
    return editor.execute(
        makeRequest<ReplaceNodeRequest>(nodeId, std::make_shared<ImageNode>(nodeId, *url, image->altText(), md)));
}

} // namespace zn
