#pragma once
#include "core/editor/blocks/embed_content.h"

#include <QColor>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

class QFrame;
class QWidget;

namespace zn {

// The text a note preview card shows: at most 500 characters (then a "more" line), a
// notice for an empty note, and images as a plain "[Image]" mark (never loaded).
QString notePreviewCardMarkdown(const QString& content);

// Where the card stands for a pointer in a window: 16 right and below, flipped to the
// left of or above the pointer when it would pass the window's edge.
QPoint notePreviewCardPos(QPoint pointer, QSize window);

// Shows the preview card of a note at a window position: a header with the link's
// target, a wrapping row of the note's tags (when it has any) and the content rendered as
// Markdown, 320 wide and at most 200 high. It takes no pointer events. The caller owns the
// frame (a child of window).
QFrame* showNotePreviewCard(QWidget* window, QPoint windowPos, const QString& title, const QString& content,
                            const QList<NotePreviewTag>& tags, QColor paper, QColor ink, QColor bodyInk);

} // namespace zn
