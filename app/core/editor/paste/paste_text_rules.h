#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <vector>

namespace zn {

// Pure tests and parsers the paste handlers run on clipboard text. No state; any thread.

// Markdown-looking text: at least 10 characters, a line feed, and two of the ten block or
// inline patterns (heading, bold, numbered item, bullet, link, fence, quote, table row,
// display math, rule).
bool looksLikeMarkdown(const QString& text);

// Tab-separated rows as a spreadsheet puts them on the clipboard.
struct TsvTable {
    std::vector<QStringList> rows; // rectangular: every row has `columns` trimmed cells
    int columns = 0;
};
enum class TsvVerdict { notTable, table, tooLarge };
struct TsvParse {
    TsvVerdict verdict = TsvVerdict::notTable;
    TsvTable table;
};
// Larger grids paste as plain text: a table of that size cannot be edited in place.
inline constexpr int kTsvMaxRows = 10000;
inline constexpr int kTsvMaxColumns = 256;
TsvParse parseTsvTable(const QString& text, int maxRows = kTsvMaxRows, int maxColumns = kTsvMaxColumns);

// Leading bytes of PNG, JPEG, GIF, WebP, BMP or TIFF.
bool looksLikeImageBytes(const QByteArray& bytes);
// An image URL whose format selector asks for AVIF/HEIF, rewritten to ask for JPEG; none
// when nothing changed.
std::optional<QUrl> rewriteUnsupportedFormatUrl(const QUrl& url);

// Image file names by extension; the sets differ by where the name comes from.
enum class ImageNameSet { files, resourceText, mixedText };
bool isImageName(const QString& nameOrPath, ImageNameSet set);

// "att://id@@name" and its reader.
bool isAttachmentUrl(const QString& text);
std::optional<QString> encodeInternalResourceClipboardText(const QString& displayName, const QString& reference);
struct ResourceClipboardText {
    QString url;
    QString displayName; // empty when absent
};
ResourceClipboardText decodeInternalResourceClipboardText(const QString& text);
// The resource name of a resource URL: last path segment, else host, else "attachment".
QString resourceNameOfUrl(const QString& url);
// The resource id an attachment URL ("att://", "attachment://") names, decoded; none otherwise.
std::optional<QString> attachmentResourceId(const QString& url);

// A web URL (http, https) whose path ends in an image extension.
bool isImageWebUrl(const QString& text);

} // namespace zn
