#pragma once
// Helpers shared by the repository's source files; not for other code.
#include "l10n/s.h"
#include "core/vault_error.h"
#include "utils/json_number.h"
#include "utils/log_categories.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <exception>

namespace zn::repo_detail {

// What a failure says: a VaultError's own message, else the exception's text.
inline QString errorText(const std::exception& e)
{
    if (auto* v = dynamic_cast<const VaultError*>(&e))
        return v->message();
    return QString::fromUtf8(e.what());
}

// The text of the exception being handled, for a log line in a catch (...) handler.
inline QString currentErrorText()
{
    try {
        throw;
    } catch (const std::exception& e) {
        return errorText(e);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

inline VaultError stateError(const QString& en, const QString& zh, const QString& code = {})
{
    return VaultError(VaultError::Kind::state, S::tr(en, zh), code);
}

inline VaultError missingRecord(const QString& id)
{
    return VaultError(VaultError::Kind::state, QStringLiteral("Index missing record for id=") + id,
                      QStringLiteral("missing_record"));
}

inline VaultError lockedForWrite()
{
    return stateError(QStringLiteral("Vault not unlocked: write prohibited"), QStringLiteral("仓库未解锁：禁止写入操作"),
                      QStringLiteral("locked"));
}

inline VaultError lockedForChange()
{
    return stateError(QStringLiteral("Vault not unlocked: modifications prohibited"),
                      QStringLiteral("仓库未解锁：禁止修改操作"), QStringLiteral("locked"));
}

inline VaultError lockedError()
{
    return stateError(QStringLiteral("The vault is locked. Unlock it to continue."),
                      QStringLiteral("笔记库已锁定，请先解锁。"), QStringLiteral("vault_locked"));
}

inline VaultError missingMkWrapForSave()
{
    return stateError(QStringLiteral("Record missing MK wrap, cannot save"), QStringLiteral("记录缺少 MK 包裹，无法保存"),
                      QStringLiteral("missing_mk_wrap"));
}

inline QByteArray readBytesOrThrow(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw VaultError(VaultError::Kind::io,
                         QStringLiteral("Cannot read %1: %2").arg(QFileInfo(path).fileName(), f.errorString()));
    return f.readAll();
}

inline QString readTextOrThrow(const QString& path)
{
    return QString::fromUtf8(readBytesOrThrow(path));
}

// POSIX rename: replaces the target in one step.
inline bool renameReplacing(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace zn::repo_detail
