#pragma once
#include <QColor>
#include <QString>

namespace zn {

// What the host tells about a note that a block embeds or references: its title, its
// plain text (or a notice) and whether its own password keeps the text unreadable.
struct EmbedContent {
    QString title;
    QString text;
    bool isLocked = false;
};

// One tag of a note as its preview card shows it: the name and the dot's colour.
struct NotePreviewTag {
    QString name;
    QColor dot;
};

} // namespace zn
