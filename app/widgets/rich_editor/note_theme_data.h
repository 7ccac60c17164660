#pragma once
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

namespace zn {

// A theme for views that float over a note page: every text, icon, field, list row,
// selection and tooltip takes the note's ink, surfaces turn transparent so the paper shows
// through, and texts use the note's font family. Everything else stays the application's.
struct NoteThemeData {
    QPalette palette;
    QFont font;
    // Field underlines, list rows and tooltips that a palette cannot carry.
    QString styleSheet;

    static NoteThemeData generate(const QPalette& appPalette, const QFont& appFont, const QString& fontFamily,
                                  const QColor& ink, const QColor& paper);
};

} // namespace zn
