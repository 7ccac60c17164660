#include "core/diagnostic_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace zn {

// The file a queued append writes to. Shared with the queued jobs, so a job queued
// before disposeFileLog() still finishes against its own file.
struct DiagnosticLog::FileState {
    QString path;
    qint64 bytes = 0; // touched only on the writer thread after opening

    bool appendRaw(const QString& line)
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
        const QByteArray data = line.toUtf8() + '\n';
        const bool ok = f.write(data) == data.size() && f.flush();
        f.close();
        if (ok)
            bytes += data.size();
        return ok;
    }

    void rotate()
    {
        const QString rotated = path + QStringLiteral(".1");
        bool renamed = true;
        if (QFileInfo::exists(rotated) || QFileInfo(rotated).isSymLink())
            renamed = QFile::remove(rotated);
        renamed = renamed && QFile::rename(path, rotated);
        if (renamed) {
            bytes = 0;
            const QString name = rotated.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
            appendRaw(QLatin1Char('[') + timestamp()
                      + QStringLiteral("] [STORAGE] action=logRotate noteId=- result=ok detail=prev=") + name);
            return;
        }
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return; // count stays above the limit: retried on the next append
        f.close();
        bytes = 0;
        appendRaw(QLatin1Char('[') + timestamp()
                  + QStringLiteral("] [STORAGE] action=logRotate noteId=- result=fallback-truncate detail=rename-failed"));
    }

    void append(const QString& line)
    {
        if (!appendRaw(line))
            return;
        if (bytes > maxFileBytes)
            rotate();
    }
};

namespace {

QMutex g_secretsMutex;
QStringList g_secrets; // longest first, so a secret containing another is masked whole

struct RedactionRule {
    QRegularExpression re;
    QString replacement;
};

const std::vector<RedactionRule>& rules()
{
    static const std::vector<RedactionRule> table = {
        // Credentials in URLs and headers first, so the later rules see no half-masked secret.
        {QRegularExpression(QStringLiteral(R"(\b([a-zA-Z][a-zA-Z0-9+.-]*://)[^/\s:@"]+:[^/\s@"]+@)")),
         QStringLiteral("\\1<redacted>@")},
        {QRegularExpression(QStringLiteral(R"(\b(bearer|basic)\s+[A-Za-z0-9._~+/=-]+)"),
                            QRegularExpression::CaseInsensitiveOption),
         QStringLiteral("\\1 <redacted>")},
        {QRegularExpression(
             QStringLiteral(R"(([?&;](?:[A-Za-z_-]*(?:key|token|secret|password|passwd|pass|pwd|auth|sig|signature|code|credential)[A-Za-z_-]*)=)[^&\s"#]+)"),
             QRegularExpression::CaseInsensitiveOption),
         QStringLiteral("\\1<redacted>")},
        {QRegularExpression(
             QStringLiteral(R"(\b((?:api[_-]?key|access[_-]?token|refresh[_-]?token|token|secret|password|passwd|pwd)["']?\s*[:=]\s*["']?)[^\s"'&,;}]+)"),
             QRegularExpression::CaseInsensitiveOption),
         QStringLiteral("\\1<redacted>")},
        {QRegularExpression(QStringLiteral(R"(\beyJ[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]+)")),
         QStringLiteral("<redacted>")},
        {QRegularExpression(
             QStringLiteral(R"(\b(?:sk|pk|rk|ak|ghp|gho|ghs|ghu|github_pat|glpat|xox[abprs])[-_][A-Za-z0-9_-]{10,})")),
         QStringLiteral("<redacted>")},
        {QRegularExpression(QStringLiteral(R"(\bAIza[A-Za-z0-9_-]{30,})")), QStringLiteral("<redacted>")},
        // Paths: Windows drives, then home and system folders (Linux and macOS), then ~.
        {QRegularExpression(QStringLiteral(R"([A-Za-z]:[/\\][^\s"]+)")), QStringLiteral("<path>")},
        {QRegularExpression(
             QStringLiteral(R"(/(?:Users|home|tmp|var|mnt|opt|root|media|run/media|run/user|srv)\b(?:/[^\s"]*)?)")),
         QStringLiteral("<path>")},
        {QRegularExpression(QStringLiteral(R"((?<![\w/.~-])~(?:/[^\s"]*)?(?![\w]))")), QStringLiteral("<path>")},
        {QRegularExpression(QStringLiteral(R"(\b[0-9a-fA-F]{32,}\b)")), QStringLiteral("<redacted>")},
        {QRegularExpression(QStringLiteral(R"(\b[A-Za-z0-9+/=]{40,}\b)")), QStringLiteral("<redacted>")},
        {QRegularExpression(QStringLiteral(R"([a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\.[a-zA-Z]{2,})")),
         QStringLiteral("<email>")},
    };
    return table;
}

QString shortNoteId(const QString& id)
{
    if (id.isEmpty())
        return QStringLiteral("-");
    return id.left(8);
}

} // namespace

DiagnosticLog::DiagnosticLog() { _writer.setMaxThreadCount(1); }

DiagnosticLog::~DiagnosticLog() { _writer.waitForDone(); }

DiagnosticLog& DiagnosticLog::instance()
{
    static DiagnosticLog log;
    return log;
}

void DiagnosticLog::record(const QString& message)
{
    const QString line = QLatin1Char('[') + timestamp() + QStringLiteral("] ") + redact(message);
    QMutexLocker lock(&_mutex);
    _ring.append(line);
    while (_ring.size() > kRingSize)
        _ring.removeFirst();
    if (_fileLogOn)
        appendToFile(line);
}

void DiagnosticLog::recordStorage(const QString& action, const QString& result, const QString& noteId,
                                  const QString& caller, const QString& detail)
{
    QMutexLocker lock(&_mutex);
    if (!_fileLogOn)
        return;
    QString line = QLatin1Char('[') + timestamp() + QStringLiteral("] [STORAGE] action=") + action
        + QStringLiteral(" noteId=") + shortNoteId(noteId) + QStringLiteral(" result=") + result;
    if (!caller.isEmpty())
        line += QStringLiteral(" caller=") + caller;
    if (!detail.isEmpty())
        line += QLatin1Char(' ') + detail;
    appendToFile(redact(line));
}

void DiagnosticLog::appendToFile(const QString& line)
{
    if (!_file)
        return;
    std::shared_ptr<FileState> file = _file;
    _writer.start([file, line] { file->append(line); });
}

bool DiagnosticLog::openLogFile()
{
    if (_vaultDir.isEmpty())
        return false;
    const QString dir = _vaultDir + QStringLiteral("/logs");
    if (!QDir().mkpath(dir))
        return false;
    auto state = std::make_shared<FileState>();
    state->path = dir + QStringLiteral("/storage.log");
    const QFileInfo info(state->path);
    state->bytes = info.exists() ? info.size() : 0;
    _file = std::move(state);
    return true;
}

void DiagnosticLog::initFileLog(const QString& vaultDir, bool enabled)
{
    QMutexLocker lock(&_mutex);
    _file.reset();
    _fileLogOn = false;
    _vaultDir = vaultDir;
    if (enabled)
        _fileLogOn = openLogFile();
}

void DiagnosticLog::setFileLogEnabled(bool enabled)
{
    QMutexLocker lock(&_mutex);
    if (enabled && !_file)
        openLogFile();
    _fileLogOn = enabled && _file;
}

void DiagnosticLog::disposeFileLog()
{
    QMutexLocker lock(&_mutex);
    _file.reset();
    _vaultDir.clear();
    _fileLogOn = false;
}

bool DiagnosticLog::fileLogEnabled() const
{
    QMutexLocker lock(&_mutex);
    return _fileLogOn;
}

std::optional<QString> DiagnosticLog::logFilePath() const
{
    QMutexLocker lock(&_mutex);
    if (!_file)
        return std::nullopt;
    return _file->path;
}

void DiagnosticLog::waitForPendingWrites() { _writer.waitForDone(); }

QStringList DiagnosticLog::entries() const
{
    QMutexLocker lock(&_mutex);
    return _ring;
}

void DiagnosticLog::clear()
{
    QMutexLocker lock(&_mutex);
    _ring.clear();
}

void DiagnosticLog::addSecretValue(const QString& value)
{
    if (value.isEmpty())
        return;
    QMutexLocker lock(&g_secretsMutex);
    if (g_secrets.contains(value))
        return;
    g_secrets.append(value);
    std::stable_sort(g_secrets.begin(), g_secrets.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
}

void DiagnosticLog::removeSecretValue(const QString& value)
{
    QMutexLocker lock(&g_secretsMutex);
    g_secrets.removeAll(value);
}

QString DiagnosticLog::timestamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QString DiagnosticLog::redact(const QString& text)
{
    QString out = text;
    {
        // Known secret values first: they may have any shape the patterns below miss.
        QMutexLocker lock(&g_secretsMutex);
        for (const QString& secret : g_secrets)
            out.replace(secret, QStringLiteral("<secret>"));
    }
    for (const RedactionRule& r : rules())
        out.replace(r.re, r.replacement);
    return out;
}

} // namespace zn
