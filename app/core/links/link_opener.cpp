#include "core/links/link_opener.h"

#include "l10n/s.h"
#include "utils/log_categories.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace zn {

bool openUrlWithDesktop(const QUrl& url) { return QDesktopServices::openUrl(url); }

LinkOpener::LinkOpener() : LinkOpener(Platform{&openUrlWithDesktop, {}}) {}

LinkOpener::LinkOpener(Platform platform) : _platform(std::move(platform)) {}

LinkOpener& LinkOpener::instance()
{
    static LinkOpener opener;
    return opener;
}

QString LinkOpener::refusalMessage(const LinkTarget& target)
{
    using K = LinkTarget::Kind;
    switch (target.kind) {
    case K::refusedProgram:
        return S::tr(QStringLiteral("This file is a program or launcher and is not opened: %1"),
                     QStringLiteral("该文件是程序或启动器，不会打开：%1"))
            .arg(target.localPath);
    case K::missingFile:
        return S::tr(QStringLiteral("The file does not exist: %1"), QStringLiteral("文件不存在：%1")).arg(target.localPath);
    case K::refusedScheme:
        return S::tr(QStringLiteral("Links of the kind \"%1:\" are not opened."),
                     QStringLiteral("不打开 \"%1:\" 类型的链接。"))
            .arg(target.scheme);
    case K::attachment:
        return S::tr(QStringLiteral("Attachments open from their note."), QStringLiteral("附件请在其笔记中打开。"));
    case K::invalid:
        return S::tr(QStringLiteral("This link is not a valid address."), QStringLiteral("该链接不是有效的地址。"));
    case K::web:
    case K::mail:
    case K::localFile:
        break;
    }
    return {};
}

LinkOpener::Result LinkOpener::handOver(const QUrl& url)
{
    const bool ok = _platform.openUrl && _platform.openUrl(url);
    if (ok)
        return {Outcome::opened, {}};
    qCWarning(lcApp) << "the desktop could not open an address with scheme" << url.scheme();
    return {Outcome::failed, S::tr(QStringLiteral("The system could not open the link."),
                                   QStringLiteral("系统无法打开该链接。"))};
}

QCoro::Task<LinkOpener::Result> LinkOpener::open(QString address)
{
    const LinkTarget target = classifyLinkTarget(address);
    using K = LinkTarget::Kind;
    if (target.kind == K::web || target.kind == K::mail)
        co_return handOver(target.url);
    if (target.kind != K::localFile) {
        qCInfo(lcApp) << "refused to open a link of kind" << int(target.kind) << "scheme" << target.scheme;
        co_return Result{Outcome::refused, refusalMessage(target)};
    }
    if (!_platform.confirmLocalFile)
        co_return Result{Outcome::cancelled, {}};
    auto ask = _platform.confirmLocalFile(target.localPath);
    const bool agreed = co_await ask;
    if (!agreed)
        co_return Result{Outcome::cancelled, {}};
    // The file may have changed while the prompt was open.
    const LinkTarget again = classifyLinkTarget(target.url.toString());
    if (again.kind != K::localFile)
        co_return Result{Outcome::refused, refusalMessage(again)};
    co_return handOver(again.url);
}

LinkOpener::Result LinkOpener::openConfirmedFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isAbsolute() || !info.isFile())
        return {Outcome::failed, refusalMessage(LinkTarget{LinkTarget::Kind::missingFile, {}, path, {}})};
    if (isLaunchableProgramFile(path))
        return {Outcome::refused, refusalMessage(LinkTarget{LinkTarget::Kind::refusedProgram, {}, path, {}})};
    return handOver(QUrl::fromLocalFile(info.absoluteFilePath()));
}

LinkOpener::Result LinkOpener::openFolder(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isDir())
        return {Outcome::refused, {}};
    return handOver(QUrl::fromLocalFile(info.absoluteFilePath()));
}

} // namespace zn
