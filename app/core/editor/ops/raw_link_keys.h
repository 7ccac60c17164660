#pragma once

namespace zn {

class Editor;

// Raw link text in a paragraph ("[[Target]]" bracket text and Markdown links
// "[text](url)") behaves as a unit under the keys. Both answer whether they handled the
// key; they act only for a collapsed caret in a paragraph and leave everything else to
// the next action.

// Backspace or Delete next to or inside raw link text first selects the whole link (the
// next press removes it). Inside the bracketed text of a Markdown link one character goes
// as usual.
bool rawLinkDeletionProtection(Editor& editor, bool backspace);

// Arrow Left / Right step over "[[" and "]]" as units and jump over the parenthesised
// address of a Markdown link.
bool rawLinkNavigation(Editor& editor, bool right);

} // namespace zn
