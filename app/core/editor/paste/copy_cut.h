#pragma once
#include <QByteArray>
#include <QString>
#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace zn {

class EditingOps;

struct CopyCutHost {
    std::function<EditingOps*()> ops;
    // Puts the text on the system clipboard; false when the clipboard did not take it.
    std::function<bool(const QString& text)> writeText;
    std::function<QCoro::Task<QByteArray>(QString url)> readResource;
    std::function<QString()> noteId;
    std::function<bool()> noteHasPassword;
    std::function<void(const QString& message)> toast;
};

// Copy and cut of the editor's selection. Both put the selection's plain text on the system
// clipboard and leave a rich copy (blocks with every attribution, and the bytes of their
// images and attachments, read in the background) in the in-process rich clipboard; only
// the newest copy of an editor fills it. A cut deletes the selection only after the text
// reached the clipboard: when writing fails the selection stays and the user is told.
// UI thread only; the object may go while a rich copy still reads resources.
class CopyCut {
public:
    explicit CopyCut(CopyCutHost host);
    ~CopyCut();
    CopyCut(const CopyCut&) = delete;
    CopyCut& operator=(const CopyCut&) = delete;

    // True when text went to the clipboard.
    bool copy();
    // True when the selection was cut.
    bool cut();

private:
    // Returns the plain text written; none when nothing was (no text, or the write failed).
    bool copyInto(bool forCut, bool& wroteText);

    CopyCutHost _host;
    std::shared_ptr<int> _copyCounter = std::make_shared<int>(0);
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace zn
