#pragma once
#include <QString>

namespace zn {

// Largest table the insert command makes; a larger request is cut to this and the user told.
inline constexpr int kMdTableMaxRows = 500;
inline constexpr int kMdTableMaxColumns = 64;

// An empty pipe table: a blank line, the header and delimiter rows and one row per table
// row, every line ending with a line break. Rows below 0 count as 0, columns below 1 as 1.
QString markdownTableText(int rows, int columns, bool chinese);

// What an imported file becomes in the Markdown source, by its extension: an image with a
// 400 wide left-aligned picture, or a link marked as video, audio or file.
QString markdownAttachmentLine(const QString& name, const QString& url);

// Whether a file of this name is shown as a picture.
bool isMarkdownImageFile(const QString& name);

} // namespace zn
