#pragma once
#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

class QLocalServer;
class QLockFile;

namespace zn {

struct SingleInstanceOptions {
    QString runtimeDir;          // empty: XDG_RUNTIME_DIR, else a private folder of the user
    QString name = QStringLiteral("zindlenotes");
    int handOverTimeoutMs = 3000; // a second start gives up silently after this
};

// One running program per user. The first start holds a lock file and listens on a local
// socket in a folder only the user can enter (under XDG_RUNTIME_DIR); a later start finds
// the lock taken, hands its arguments over the socket as UTF-8 JSON and ends. The first
// instance accepts only peers of its own user and only a well-formed, bounded message.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role { primary, secondary };
    static constexpr qint64 kMaxMessageBytes = 1 << 20;

    using Options = SingleInstanceOptions;

    explicit SingleInstance(Options options = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Decides the role before the event loop runs. A secondary start has already handed
    // the arguments over (or given up) when this returns; it should exit.
    Role start(const QStringList& arguments);
    QString socketPath() const;
    QString folder() const { return _folder; }

    static QByteArray encodeArguments(const QStringList& arguments);
    static std::optional<QStringList> decodeArguments(const QByteArray& bytes);
    // The note packages ("*.kxn" files that exist) among forwarded arguments, in order.
    static QStringList notePackagesIn(const QStringList& arguments);

Q_SIGNALS:
    // A later start's arguments (possibly empty: it only asked to bring the window forward).
    void argumentsReceived(const QStringList& arguments);

private:
    bool prepareFolder();
    void onConnection();

    Options _options;
    QString _folder;
    std::unique_ptr<QLockFile> _lock;
    QLocalServer* _server = nullptr;
};

} // namespace zn
