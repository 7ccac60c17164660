#include "main/inbound_packages.h"

#include "l10n/s.h"
#include "main/home_vault_flow.h"
#include "main/single_instance.h"
#include "services/session/vault_session.h"
#include "services/vault/notes_package_import_engine.h"
#include "widgets/dialogs/question_box.h"
#include "widgets/library/library_sidebar.h"
#include "utils/log_categories.h"

#include <QFileInfo>
#include <QPointer>
#include <QWidget>

#include <exception>

namespace zn {

namespace {

QCoro::Task<bool> confirmImport(QPointer<QWidget> window, QString path)
{
    QuestionBox q;
    q.objectName = QStringLiteral("inboundPackageQuestion");
    q.title = S::tr(QStringLiteral("Import note package"), QStringLiteral("导入笔记包"));
    q.text = S::tr(QStringLiteral("Import the notes of \"%1\" into the open vault?"),
                   QStringLiteral("将 \"%1\" 中的笔记导入当前笔记库？"))
                 .arg(QFileInfo(path).fileName());
    q.informativeText = path;
    q.acceptLabel = S::tr(QStringLiteral("Import"), QStringLiteral("导入"));
    auto ask = askQuestion(window, q);
    co_return co_await ask;
}

QCoro::Task<void> importPackages(QPointer<QWidget> window, QPointer<HomeVaultFlow> flow, QStringList packages)
{
    for (const QString& path : packages) {
        if (!flow)
            co_return;
        auto ask = confirmImport(window, path);
        if (!co_await ask || !flow)
            continue;
        EncryptedRepo* repo = flow->session()->repo();
        if (!repo) {
            Q_EMIT flow->notice(S::tr(QStringLiteral("Open a vault first to import notes."),
                                      QStringLiteral("请先打开笔记库再导入笔记。")));
            co_return;
        }
        NotesPackageImportEngine engine{EncryptedRepoImportOps(repo)};
        try {
            auto run = engine.importPackageFile(path);
            const NotesPackageImportResult result = co_await run;
            if (!flow)
                co_return;
            Q_EMIT flow->notice(S::tr(QStringLiteral("Imported %1 notes"), QStringLiteral("已导入 %1 条笔记")).arg(result.importedCount));
            auto reload = flow->reloadNoteList();
            co_await reload;
        } catch (const std::exception& e) {
            qCWarning(lcImport) << "package import failed:" << e.what();
            if (flow)
                Q_EMIT flow->notice(S::tr(QStringLiteral("The note package could not be imported."),
                                          QStringLiteral("无法导入笔记包。")));
        }
    }
}

} // namespace

void handleForwardedArguments(QWidget* window, HomeVaultFlow* flow, QStringList arguments)
{
    if (window) {
        if (window->isMinimized())
            window->showNormal();
        window->show();
        window->raise();
        window->activateWindow();
    }
    const QStringList packages = SingleInstance::notePackagesIn(arguments);
    if (!packages.isEmpty())
        importPackages(window, flow, packages);
}

} // namespace zn
