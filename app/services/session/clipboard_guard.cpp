#include "services/session/clipboard_guard.h"

#include "utils/clock.h"
#include "utils/sha256.h"

#include <QClipboard>
#include <QGuiApplication>

namespace zn {
namespace {

class SystemClipboard : public ClipboardAccess {
public:
    QString text() const override
    {
        const QClipboard* board = qGuiApp ? QGuiApplication::clipboard() : nullptr;
        return board ? board->text() : QString();
    }
    void setText(const QString& text) override
    {
        if (QClipboard* board = qGuiApp ? QGuiApplication::clipboard() : nullptr)
            board->setText(text);
    }
    bool ownsClipboard() const override
    {
        const QClipboard* board = qGuiApp ? QGuiApplication::clipboard() : nullptr;
        return board && board->ownsClipboard();
    }
};

} // namespace

ClipboardAccess& ClipboardAccess::system()
{
    static SystemClipboard clipboard;
    return clipboard;
}

ClipboardGuard::ClipboardGuard(Options options) : _options(std::move(options))
{
    if (!_options.clipboard)
        _options.clipboard = &ClipboardAccess::system();
    if (!_options.timers)
        _options.timers = &TimerSource::qt();
}

ClipboardGuard::~ClipboardGuard()
{
    if (_timer)
        _options.timers->cancel(_timer);
}

void ClipboardGuard::copied(const QString& text)
{
    _ourHash = sha256HexOfText(text);
    const qint64 seconds = _options.clearAfterSeconds ? _options.clearAfterSeconds() : 0;
    if (seconds <= 0)
        return;
    if (_timer)
        _options.timers->cancel(_timer);
    _timer = _options.timers->start(seconds * 1000, [this] {
        _timer = 0;
        clearIfStillOurs();
    });
}

void ClipboardGuard::clearOnExitIfNeeded()
{
    if (_options.clearOnExit && _options.clearOnExit())
        clearIfStillOurs();
}

void ClipboardGuard::clearIfStillOurs()
{
    if (_ourHash.isEmpty())
        return;
    ClipboardAccess* board = _options.clipboard;
    const QString current = board->text();
    if (!current.isEmpty() && (board->ownsClipboard() || sha256HexOfText(current) == _ourHash))
        board->setText(QString());
    _ourHash.clear();
}

} // namespace zn
