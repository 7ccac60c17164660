#pragma once
#include "core/editor_shell/editor_typography.h"
#include "widgets/rich_doc_editor/text_block_component.h"

#include <functional>
#include <optional>

namespace zn {

// An attachment block: a rounded card with the file-type icon, the file name (the
// paragraph's own, editable text), its size and an open icon. Both icons open the file
// when the block has a resource id.
class AssetSurface : public TextBlockComponent {
public:
    using Opener = std::function<void(const QString& resourceId, const QString& name, const QString& mime)>;
    enum class FileIcon { pdf, archive, audio, movie, file };

    // ink: the note's text colour, for a block whose style sets none.
    AssetSurface(NodePtr node, const ComponentContext& context, Opener opener,
                 std::optional<EditorTypography> typography, QColor ink);

    QString displayName() const;
    std::optional<qint64> sizeBytes() const;
    QString resourceId() const;
    bool canOpen() const { return _opener && !resourceId().isEmpty(); }
    QRectF iconRect() const;
    QRectF openRect() const;

    static FileIcon iconForFilename(const QString& name);
    // "1.5 KB", "1.00 MB", "1023 B"; empty for an unknown or negative size.
    static QString formatBytes(std::optional<qint64> size);

    void paint(QPainter& painter, const ComponentPaintContext& context) const override;
    bool pressAt(QPointF point, Qt::KeyboardModifiers modifiers) override;
    Qt::CursorShape cursorAt(QPointF point) const override;

protected:
    QSizeF performLayout(qreal width) override;

private:
    qreal margin() const;
    qreal trailingWidth() const;
    QColor ink() const;
    Opener _opener;
    std::optional<EditorTypography> _typography;
    QColor _ink;
};

// Marked "asset_block" in its block type.
bool isAssetParagraph(const DocumentNode& node);

} // namespace zn
