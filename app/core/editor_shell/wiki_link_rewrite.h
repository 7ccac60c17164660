#pragma once
#include <QString>

namespace zn {

class MutableDocument;

// Document rewrites for wiki links, made directly on the document (outside the undo
// history); the caller marks the document dirty and hands out a draft.

// After a note was renamed: every wiki link whose target is the old title, or the old
// title followed by "#..." (ignoring case), points at the new title with its "#" part kept;
// where the link's visible text was the old title, the text becomes the new title and the
// other spans of the block keep covering the same characters. Answers whether any block
// changed.
bool renameWikiLinkTargets(MutableDocument& document, const QString& oldTitle, const QString& newTitle);

// Puts a wiki link to target on the occurrence-th (0-based) case-insensitive occurrence of
// text that no wiki link covers yet, in document order. Answers whether one was linked.
bool addWikiLinkToText(MutableDocument& document, const QString& text, int occurrence, const QString& target);

} // namespace zn
