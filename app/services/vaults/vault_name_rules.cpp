#include "services/vaults/vault_name_rules.h"

#include "l10n/s.h"

namespace zn {

const QRegularExpression& vaultNameForbiddenChars()
{
    static const QRegularExpression re(QStringLiteral(
        "[\\\\/:*?\"<>|\\x{FF3C}\\x{FF0F}\\x{FF1A}\\x{FF0A}\\x{FF1F}\\x{FF02}\\x{FF1C}\\x{FF1E}\\x{FF5C}\\x{0000}-\\x{001F}\\x{007F}]"));
    return re;
}

std::optional<QString> validateVaultName(const std::optional<QString>& value)
{
    const QString v = value.value_or(QString()).trimmed();
    if (v.isEmpty())
        return S::tr(QStringLiteral("Please enter vault name"), QStringLiteral("请输入库名称"));
    if (vaultNameForbiddenChars().match(v).hasMatch())
        return S::tr(QStringLiteral("Vault name can't contain \\ / : * ? \" < > | or line breaks"),
                     QStringLiteral("库名称不能包含 \\ / : * ? \" < > | 或换行符"));
    static const QRegularExpression reserved(QStringLiteral("^(con|prn|aux|nul|com[1-9]|lpt[1-9])$"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (v.startsWith(QLatin1Char('.')) || v.endsWith(QLatin1Char('.')) || reserved.match(v).hasMatch())
        return S::tr(QStringLiteral("Vault name can't be . or .., can't start or end with a dot, and can't be a reserved system name (CON/PRN/AUX/NUL/COM1-9/LPT1-9)"),
                     QStringLiteral("库名称不能是 . 或 ..，不能以 . 开头或结尾，也不能使用系统保留名（CON/PRN/AUX/NUL/COM1-9/LPT1-9）"));
    return std::nullopt;
}

QString vaultFolderNameFor(const QString& name)
{
    QString out = name.trimmed();
    for (QChar& ch : out) {
        if (QStringLiteral("\\/:*?\"<>|").contains(ch))
            ch = QLatin1Char('_');
    }
    return out.isEmpty() ? S::tr(QStringLiteral("New Vault"), QStringLiteral("新笔记库")) : out;
}

} // namespace zn
