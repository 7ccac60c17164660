#include "main/covering_dialog_tracker.h"

#include <QDialog>
#include <QMenu>
#include <QWidget>
#include <gtest/gtest.h>

using namespace zn;

TEST(CoveringDialogTracker, DialogsOverTheRootCoverItMenusAndOtherWindowsDoNot)
{
    QWidget root;
    root.show();
    QWidget otherWindow;
    otherWindow.show();
    CoveringRouteWatcher watcher;
    CoveringDialogTracker tracker(&root, watcher);

    QMenu menu(&root);
    menu.addAction(QStringLiteral("Item"));
    menu.popup(root.mapToGlobal(QPoint(10, 10)));
    EXPECT_FALSE(watcher.covered());
    menu.hide();

    QDialog elsewhere(&otherWindow);
    elsewhere.show();
    EXPECT_FALSE(watcher.covered());
    elsewhere.hide();

    QDialog dialog(&root);
    dialog.show();
    EXPECT_TRUE(watcher.covered());
    auto* second = new QDialog(&root);
    second->show();
    EXPECT_EQ(watcher.count(), 2);
    delete second; // destroyed while shown still pops
    EXPECT_EQ(watcher.count(), 1);
    dialog.hide();
    EXPECT_FALSE(watcher.covered());
    EXPECT_EQ(watcher.count(), 0);
}
