#include "widgets/tabs/tab_menus.h"

#include "l10n/s.h"
#include "models/note_entry.h"
#include "widgets/chrome/menu/frosted_menu.h"
#include "widgets/tabs/tab_bar.h"
#include "widgets/tabs/tab_workspace.h"

#include <QDialog>
#include <QKeyEvent>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

namespace zn {

namespace {

FrostedMenuEntry tabMenuEntry(const QString& id, const QString& en, const QString& zh, const QString& icon, bool enabled)
{
    FrostedMenuEntry e = FrostedMenuEntry::item(id, S::tr(en, zh), icon);
    e.enabled = enabled;
    return e;
}

} // namespace

void showTabContextMenu(TabWorkspace* tabs, int index, QPoint globalPos)
{
    if (!tabs || !tabs->tabs().isValid(index))
        return;
    const int count = tabs->tabs().count();
    QList<FrostedMenuEntry> entries;
    entries << tabMenuEntry(QStringLiteral("popout"), QStringLiteral("Open in New Window"), QStringLiteral("在新窗口中打开"),
                     QStringLiteral("open_in_new"), tabs->canPopOut());
    entries << FrostedMenuEntry::divider();
    FrostedMenuEntry close = tabMenuEntry(QStringLiteral("close"), QStringLiteral("Close Tab"), QStringLiteral("关闭标签页"),
                                   QStringLiteral("close"), true);
    close.shortcut = QStringLiteral("Ctrl+W");
    entries << close;
    entries << tabMenuEntry(QStringLiteral("close_others"), QStringLiteral("Close Other Tabs"), QStringLiteral("关闭其他标签页"),
                     QStringLiteral("close_fullscreen"), true);
    if (index < count - 1)
        entries << tabMenuEntry(QStringLiteral("close_right"), QStringLiteral("Close Tabs to the Right"),
                         QStringLiteral("关闭右侧标签页"), QStringLiteral("chevron_right"), true);
    if (tabs->multiTab()) {
        entries << FrostedMenuEntry::divider();
        entries << tabMenuEntry(QStringLiteral("merge"), QStringLiteral("Merge All Windows Here"), QStringLiteral("合并所有窗口到此"),
                         QStringLiteral("merge"), tabs->canPopOut());
    }
    FrostedMenuOptions options;
    options.globalPosition = globalPos;
    options.width = 240;
    options.offset = {0, 0};
    QPointer<TabWorkspace> guard(tabs);
    // Locate the tab again by its note when the menu closes: the row may change meanwhile.
    const QString path = tabs->tabs().at(index)->filePath;
    showFrostedMenu(tabs->tabBar(), entries, options, [guard, path](std::optional<QVariant> chosen) {
        if (!guard || !chosen)
            return;
        const int at = guard->tabs().indexOfPath(path);
        if (at < 0)
            return;
        const QString id = chosen->toString();
        if (id == QLatin1String("popout"))
            guard->popOutTab(at);
        else if (id == QLatin1String("close"))
            guard->closeTab(at);
        else if (id == QLatin1String("close_others"))
            guard->closeOtherTabs(at);
        else if (id == QLatin1String("close_right"))
            guard->closeTabsToRight(at);
        else if (id == QLatin1String("merge"))
            guard->mergeAllWindows();
    });
}

void showTabMoreMenu(TabWorkspace* tabs, QPoint globalPos, const TabMoreMenuActions& actions)
{
    if (!tabs)
        return;
    const bool hasNote = tabs->currentNote() != nullptr;
    const bool vaultOpen = actions.vaultOpen && actions.vaultOpen();
    QList<FrostedMenuEntry> entries;
    if (vaultOpen) {
        entries << tabMenuEntry(QStringLiteral("new_note"), QStringLiteral("New Note"), QStringLiteral("新建笔记"),
                         QStringLiteral("note_add"), bool(actions.newNote));
        entries << FrostedMenuEntry::divider();
    }
    entries << tabMenuEntry(QStringLiteral("copy_markdown"), QStringLiteral("Copy as Markdown"), QStringLiteral("复制为 Markdown"),
                     QStringLiteral("copy"), hasNote && actions.copyMarkdown);
    entries << FrostedMenuEntry::divider();
    entries << tabMenuEntry(QStringLiteral("duplicate"), QStringLiteral("Duplicate Note"), QStringLiteral("复制笔记"),
                     QStringLiteral("copy_all"), hasNote && actions.duplicate);
    entries << tabMenuEntry(QStringLiteral("history"), QStringLiteral("Note History..."), QStringLiteral("笔记历史..."),
                     QStringLiteral("history"), hasNote && actions.history);
    entries << tabMenuEntry(QStringLiteral("trash"), QStringLiteral("Move to Trash"), QStringLiteral("移到回收站"),
                     QStringLiteral("delete"), hasNote && actions.moveToTrash);
    entries << FrostedMenuEntry::divider();
    FrostedMenuEntry opened = tabMenuEntry(QStringLiteral("opened_tabs"), QStringLiteral("Opened Notes"), QStringLiteral("已打开的笔记"),
                                    QStringLiteral("tab"), !tabs->tabs().isEmpty());
    opened.shortcut = QString::number(tabs->tabs().count());
    entries << opened;
    entries << tabMenuEntry(QStringLiteral("import"), QStringLiteral("Import Documents..."), QStringLiteral("导入文档..."),
                     QStringLiteral("download"), bool(actions.importDocuments));
    FrostedMenuOptions options;
    options.globalPosition = globalPos;
    options.width = 210;
    options.offset = {0, 4};
    QPointer<TabWorkspace> guard(tabs);
    const TabMoreMenuActions run = actions;
    showFrostedMenu(tabs->tabBar(), entries, options, [guard, run](std::optional<QVariant> chosen) {
        if (!guard || !chosen)
            return;
        const QString id = chosen->toString();
        const auto call = [](const std::function<void()>& f) {
            if (f)
                f();
        };
        if (id == QLatin1String("new_note"))
            call(run.newNote);
        else if (id == QLatin1String("copy_markdown"))
            call(run.copyMarkdown);
        else if (id == QLatin1String("duplicate"))
            call(run.duplicate);
        else if (id == QLatin1String("history"))
            call(run.history);
        else if (id == QLatin1String("trash"))
            call(run.moveToTrash);
        else if (id == QLatin1String("opened_tabs"))
            showOpenedTabsList(guard);
        else if (id == QLatin1String("import"))
            call(run.importDocuments);
    });
}

void showOpenedTabsList(TabWorkspace* tabs)
{
    if (!tabs || tabs->tabs().isEmpty())
        return;
    auto* dialog = new QDialog(tabs->window());
    dialog->setObjectName(QStringLiteral("openedTabsDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(S::tr(QStringLiteral("Opened Notes"), QStringLiteral("已打开的笔记")));
    dialog->setMaximumSize(360, 480);
    auto* layout = new QVBoxLayout(dialog);
    auto* list = new QListWidget(dialog);
    const int active = tabs->tabs().activeIndex();
    for (int i = 0; i < tabs->tabs().count(); ++i) {
        const auto note = tabs->tabs().at(i);
        QString title = note->title().isEmpty() ? S::tr(QStringLiteral("Untitled"), QStringLiteral("无标题")) : note->title();
        if (note->dirty)
            title += QStringLiteral("  •");
        auto* item = new QListWidgetItem((i == active ? QStringLiteral("› ") : QStringLiteral("   ")) + title, list);
        QFont f = item->font();
        f.setBold(i == active);
        item->setFont(f);
        item->setData(Qt::UserRole, note->filePath);
    }
    list->setCurrentRow(active);
    layout->addWidget(list);
    QPointer<TabWorkspace> guard(tabs);
    const auto choose = [guard, dialog](QListWidgetItem* item) {
        const QString path = item ? item->data(Qt::UserRole).toString() : QString();
        dialog->close();
        if (guard && !path.isEmpty())
            guard->switchToTab(guard->tabs().indexOfPath(path));
    };
    QObject::connect(list, &QListWidget::itemActivated, dialog, choose);
    QObject::connect(list, &QListWidget::itemClicked, dialog, choose);
    dialog->open();
}

} // namespace zn
