#pragma once
#include "core/editor/blocks/embed_content.h"
#include "core/editor_shell/editor_typography.h"
#include "widgets/rich_doc_editor/blocks/atomic_text_surface.h"

#include <functional>
#include <optional>

namespace zn {

using NoteContentLoader = std::function<std::optional<EmbedContent>(const QString& title)>;
using NoteOpener = std::function<void(const QString& target)>;

enum class RefMode { reference, embed };
enum class RefPreview { title, snippet, full };

// A note-reference block: a card with the target's title, its block id, the kind of
// reference and a preview of the target's text (none, the first 150 characters, or all of
// it). A press opens the target when the block names a target note.
class RefBlockSurface : public AtomicTextSurface {
public:
    RefBlockSurface(NodePtr node, NoteContentLoader loader, NoteOpener opener, QColor paper,
                    std::optional<EditorTypography> typography);

    QString targetTitle() const;
    QString targetNoteId() const;
    RefMode mode() const;
    RefPreview preview() const;
    // The preview text shown now ("" for none).
    QString previewText() const;
    static QString snippet(const QString& text);
    // The card's ink on a paper: halfway to slate on light paper, most of the way to light
    // grey on dark.
    static QColor inkFor(const QColor& paper);

    void setNode(const NodePtr& node) override;
    void paint(QPainter& painter, const ComponentPaintContext& context) const override;
    bool pressAt(QPointF point, Qt::KeyboardModifiers modifiers) override;
    Qt::CursorShape cursorAt(QPointF) const override;

protected:
    QSizeF performLayout(qreal width) override;

private:
    void load();
    qreal margin() const;
    QRectF previewRect() const;
    NoteContentLoader _loader;
    NoteOpener _opener;
    QColor _paper;
    std::optional<EditorTypography> _typography;
    std::optional<EmbedContent> _content;
    QString _loadedFor;
};

// An embedded note: a frame with the target's title and its text (the first 300
// characters, at most 8 lines), or why it cannot be shown. A press opens the target.
class EmbedBlockSurface : public AtomicTextSurface {
public:
    EmbedBlockSurface(NodePtr node, NoteContentLoader loader, NoteOpener opener, QColor paper,
                      std::optional<EditorTypography> typography);

    QString target() const;
    // The body text shown now: the note's text, "Note not found: …", the encrypted hint.
    QString bodyText() const;

    void setNode(const NodePtr& node) override;
    void paint(QPainter& painter, const ComponentPaintContext& context) const override;
    bool pressAt(QPointF point, Qt::KeyboardModifiers modifiers) override;
    Qt::CursorShape cursorAt(QPointF) const override;

protected:
    QSizeF performLayout(qreal width) override;

private:
    void load();
    qreal margin() const;
    NoteContentLoader _loader;
    NoteOpener _opener;
    QColor _paper;
    std::optional<EditorTypography> _typography;
    std::optional<EmbedContent> _content;
    bool _loaded = false;
    QString _loadedFor;
    QRectF _bodyRect;
};

bool isRefBlockParagraph(const DocumentNode& node);
bool isEmbedParagraph(const DocumentNode& node);

} // namespace zn
