#include "services/session/secure_temp_manager.h"

#include "utils/log_categories.h"
#include "utils/private_temp_dir.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zn {
namespace {

constexpr const char* kRootName = "zindle_secure_temp";

QString shortId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
}

// The names this program gives its run and tracked folders.
bool isOurFolderName(const QString& name)
{
    static const QRegularExpression kName(QStringLiteral("^[0-9a-f]{8}$"));
    return kName.match(name).hasMatch();
}

bool isSafeFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.size() > 255)
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

// Makes the folder (0700) when missing; then it must be a real folder of ours.
bool makePrivateFolder(const QString& dir)
{
    const QByteArray native = QFile::encodeName(dir);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return PrivateTempDir::ensurePrivateFolder(dir);
}

// A real folder (lstat), removed with everything in it; links inside are removed, never followed.
bool removeFolder(const QString& dir)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(dir).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    return QDir(dir).removeRecursively();
}

} // namespace

SecureTempManager::SecureTempManager(QString base) : _base(std::move(base)), _sessionId(shortId()) {}

SecureTempManager& SecureTempManager::instance()
{
    static SecureTempManager manager;
    return manager;
}

QString SecureTempManager::rootPath() const
{
    const QString base = _base.isEmpty() ? PrivateTempDir::path() : _base;
    return base.isEmpty() ? QString() : QDir(base).filePath(QLatin1String(kRootName));
}

QString SecureTempManager::sessionDir()
{
    if (!_sessionDir.isEmpty() && PrivateTempDir::ensurePrivateFolder(_sessionDir))
        return _sessionDir;
    _sessionDir.clear();
    const QString root = rootPath();
    if (!_base.isEmpty())
        QDir().mkpath(_base);
    if (root.isEmpty() || !makePrivateFolder(root)) {
        qCWarning(lcDiag) << "secure temp root refused: not a private folder of ours";
        return {};
    }
    const QString dir = QDir(root).filePath(_sessionId);
    if (!makePrivateFolder(dir))
        return {};
    _sessionDir = dir;
    return _sessionDir;
}

QString SecureTempManager::createTrackedFile(const QString& fileName)
{
    if (!isSafeFileName(fileName))
        return {};
    const QString session = sessionDir();
    if (session.isEmpty())
        return {};
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString dir = QDir(session).filePath(shortId());
        if (::mkdir(QFile::encodeName(dir).constData(), 0700) != 0)
            continue;
        _tracked.append(dir);
        return QDir(dir).filePath(fileName);
    }
    return {};
}

QString SecureTempManager::writeTrackedFile(const QString& fileName, QByteArrayView bytes)
{
    const QString path = createTrackedFile(fileName);
    if (path.isEmpty())
        return {};
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return {};
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, size_t(bytes.size() - written));
        if (n <= 0) {
            ::close(fd);
            ::unlink(QFile::encodeName(path).constData());
            return {};
        }
        written += n;
    }
    ::fchmod(fd, 0600); // whatever the umask did
    ::close(fd);
    return path;
}

int SecureTempManager::cleanupAll()
{
    int removed = 0;
    for (const QString& dir : std::as_const(_tracked))
        if (QFileInfo(dir).isDir() && removeFolder(dir))
            ++removed;
    _tracked.clear();
    if (!_sessionDir.isEmpty()) {
        if (QFileInfo::exists(_sessionDir) && !removeFolder(_sessionDir))
            qCWarning(lcDiag) << "secure temp session folder not removed";
        _sessionDir.clear();
    }
    return removed;
}

int SecureTempManager::cleanupOrphans()
{
    const QString root = rootPath();
    struct stat st {};
    if (root.isEmpty() || ::lstat(QFile::encodeName(root).constData(), &st) != 0)
        return 0;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        qCWarning(lcDiag) << "secure temp root is not a folder of ours; left alone";
        return 0;
    }
    int removed = 0;
    const QFileInfoList entries = QDir(root).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() || !entry.isDir() || !isOurFolderName(entry.fileName()))
            continue;
        if (!_sessionDir.isEmpty() && entry.absoluteFilePath() == QFileInfo(_sessionDir).absoluteFilePath())
            continue;
        if (removeFolder(entry.absoluteFilePath()))
            ++removed;
    }
    if (QDir(root).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        QDir().rmdir(root);
    return removed;
}

} // namespace zn
