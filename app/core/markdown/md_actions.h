#pragma once
#include <QString>

#include <functional>

namespace zn {

// The text, selection and nothing else of a Markdown source field. Offsets count UTF-16
// code units; base is where the selection was started, extent where it ends (either may
// be the smaller). A selection with a negative end is no selection.
struct MdTextValue {
    QString text;
    int base = 0;
    int extent = 0;

    int start() const { return base < extent ? base : extent; }
    int end() const { return base < extent ? extent : base; }
    bool valid() const { return base >= 0 && extent >= 0; }
    bool collapsed() const { return base == extent; }
    bool operator==(const MdTextValue&) const = default;
};

// A formatting command of the source mode: a pure function from one value to the next.
using MdEdit = std::function<MdTextValue(const MdTextValue&)>;

// The source mode's formatting commands. Every edit leaves an invalid selection alone and
// only ever writes offsets inside the new text.
class MdActions {
public:
    static MdEdit toggleBold();
    static MdEdit toggleItalic();
    static MdEdit toggleStrike();
    static MdEdit toggleUnderline();
    static MdEdit toggleSuperscript();
    static MdEdit toggleSubscript();
    static MdEdit toggleCodeInline();
    static MdEdit toggleQuote();
    static MdEdit toggleBullet();
    static MdEdit toggleTaskSmart();
    static MdEdit toggleOrdered();
    static MdEdit setHeading(int level);
    static MdEdit toggleFold(bool chinese);
    static MdEdit insertFence();
    static MdEdit indent();
    static MdEdit outdent();
    // Replaces the selection by text, caret after it.
    static MdEdit insertText(QString text);

    // The edit of a format id of the pane ("bold", "quote", "fence", ...); empty for any
    // other id.
    static MdEdit forFormatId(const QString& id);
};

// The prefix a freshly typed line break continues a list item with ("" for none): the
// line in front of the break decides.
QString mdListContinuation(const QString& lineBeforeBreak);

} // namespace zn
