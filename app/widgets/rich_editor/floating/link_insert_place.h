#pragma once
#include <QString>

#include <optional>

namespace zn {

class MutableDocument;
class RichDocEditor;
struct LinkDialogResult;

// Where the link command writes when the editor has no selection and none was remembered:
// the end of the last body paragraph; else a new empty paragraph after the last body block
// (or as the first body block of an empty note), made only once the dialog was confirmed.
struct LinkInsertPlace {
    QString nodeId; // empty while the paragraph is still to be made
    int offset = 0;
    std::optional<int> newParagraphAt;
};
LinkInsertPlace linkFallbackPlace(const MutableDocument& doc);
// Makes the empty paragraph of a fallback place; answers its id.
QString makeLinkParagraph(RichDocEditor& editor, int index);

// A note link chosen "as a block": a reference block after the block at the caret.
void insertLinkAsRefBlock(RichDocEditor& editor, const QString& nodeId, int offset, const LinkDialogResult& result);

} // namespace zn
