#include "widgets/commands/command_shortcuts.h"

#include <QApplication>
#include <QLineEdit>
#include <QShortcut>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace zn;

TEST(CommandShortcuts, BoundCommandsBecomeShortcutsOfTheHostAndItsChildren)
{
    CommandRegistry registry;
    CommandDef newNote;
    newNote.id = QStringLiteral("file.newNote");
    newNote.shortcut = KeyActivator::parse(QStringLiteral("Ctrl+N"));
    CommandDef bold;
    bold.id = QStringLiteral("editor.toggleBold");
    bold.shortcut = KeyActivator::parse(QStringLiteral("Ctrl+B"));
    CommandDef cut;
    cut.id = QStringLiteral("editor.cut");
    cut.shortcut = KeyActivator::parse(QStringLiteral("Ctrl+X"));
    registry.registerAll({newNote, bold, cut});
    int runs = 0;
    registry.bindHandler(newNote.id, [&runs] { ++runs; });
    // The editor context's keys stay with the focused editor.
    registry.bindHandler(bold.id, [&runs] { runs += 100; });

    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* field = new QLineEdit(&host);
    layout->addWidget(field);
    auto shortcuts = installCommandShortcuts(&host, registry);
    ASSERT_EQ(shortcuts.size(), 1); // the unbound command leaves its key to the focused widget
    EXPECT_EQ(shortcuts[0]->key(), QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_EQ(shortcuts[0]->context(), Qt::WidgetWithChildrenShortcut);
    Q_EMIT shortcuts[0]->activated();
    EXPECT_EQ(runs, 1);
    shortcuts = installCommandShortcuts(&host, registry, shortcuts);
    EXPECT_EQ(host.findChildren<QShortcut*>().size(), 1);
}
