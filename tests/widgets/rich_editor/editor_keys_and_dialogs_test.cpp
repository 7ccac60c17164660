// The editor's own keys against window shortcuts on the same keys, and the list
// start-number dialog, on an editor hosted in a plain window.
#include "core/commands/command_tables.h"
#include "core/editor/ops/editing_ops.h"
#include "core/commands/command_registry.h"
#include "core/editor/document_node.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_editor/list_start_number_dialog.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/rich_editor/wys_controller.h"

#include <QApplication>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace zn;

namespace {

struct KeysHost {
    WysController controller;
    QWidget window;
    RichDocEditor* editor = nullptr;

    explicit KeysHost(const QString& markdown)
    {
        if (CommandRegistry::instance().allCommands().empty())
            initializeCommands(CommandRegistry::instance());
        RichDocEditorConfig config;
        config.settings.markdown = markdown;
        config.controller = &controller;
        auto* layout = new QVBoxLayout(&window);
        editor = new RichDocEditor(std::move(config), &window);
        layout->addWidget(editor, 1);
        window.resize(700, 500);
        window.show();
        QApplication::setActiveWindow(&window);
        settle();
        editor->ensureFocus();
        settle();
    }

    static void settle(int rounds = 8)
    {
        for (int i = 0; i < rounds; ++i)
            QApplication::processEvents();
    }

    DocumentView* view() const { return editor->view(); }
    const MutableDocument& doc() const { return editor->session().document(); }

    NodePtr nodeWithText(const QString& text) const
    {
        for (const auto& n : doc().nodes())
            if (const auto* t = dynamic_cast<const TextNode*>(n.get()); t && t->text().toPlainText() == text)
                return n;
        return nullptr;
    }

    void caretAtEndOf(const QString& text)
    {
        const NodePtr n = nodeWithText(text);
        ASSERT_NE(n, nullptr) << text.toStdString();
        editor->session().composer().setSelectionWithReason(DocumentSelection::collapsed({n->id(), n->endPosition()}));
        settle();
    }
};

TEST(EditorKeys, TheFocusedEditorTakesItsKeysBeforeWindowShortcuts)
{
    KeysHost host(QStringLiteral("First line\n\nSecond line\n"));
    int windowShortcuts = 0;
    for (const char* seq : {"Ctrl+Q", "Ctrl+B", "Tab", "Ctrl+Alt+2"}) {
        auto* s = new QShortcut(QKeySequence(QString::fromLatin1(seq)), &host.window);
        s->setContext(Qt::WindowShortcut);
        QObject::connect(s, &QShortcut::activated, [&windowShortcuts] { ++windowShortcuts; });
    }
    ASSERT_TRUE(host.view()->hasFocus());

    // Ctrl+Q: the key handler's quote toggle.
    host.caretAtEndOf(QStringLiteral("First line"));
    QTest::keyClick(host.view(), Qt::Key_Q, Qt::ControlModifier);
    KeysHost::settle();
    const auto* quote = dynamic_cast<const ParagraphNode*>(host.nodeWithText(QStringLiteral("First line")).get());
    ASSERT_NE(quote, nullptr);
    EXPECT_TRUE(isParagraphQuote(*quote));

    // Ctrl+Alt+2: a heading.
    host.caretAtEndOf(QStringLiteral("Second line"));
    QTest::keyClick(host.view(), Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);
    KeysHost::settle();
    EXPECT_EQ(host.controller.activeFormatting().headingLevel, 2);

    // Ctrl+B with a selection: the editor's bold command, not the window's shortcut.
    const NodePtr second = host.nodeWithText(QStringLiteral("Second line"));
    host.editor->session().composer().setSelectionWithReason(
        DocumentSelection{DocumentPosition::text(second->id(), 0), DocumentPosition::text(second->id(), 6)});
    KeysHost::settle();
    QTest::keyClick(host.view(), Qt::Key_B, Qt::ControlModifier);
    KeysHost::settle();
    EXPECT_TRUE(host.controller.activeFormatting().bold);

    // Ctrl+Z undoes the bold through the editor's history.
    QTest::keyClick(host.view(), Qt::Key_Z, Qt::ControlModifier);
    KeysHost::settle();
    EXPECT_FALSE(host.controller.activeFormatting().bold);
    EXPECT_EQ(windowShortcuts, 0);

    // A key the editor has no use for still reaches the window.
    auto* other = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+J")), &host.window);
    QObject::connect(other, &QShortcut::activated, [&windowShortcuts] { ++windowShortcuts; });
    QTest::keyClick(host.view(), Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(windowShortcuts, 1);
}

TEST(ListStartNumberDialog, EnterNeedsANumberOfOneOrMoreAndTheListFollows)
{
    KeysHost host(QStringLiteral("1. alpha\n2. beta\n3. gamma\n"));
    const NodePtr beta = host.nodeWithText(QStringLiteral("beta"));
    const NodePtr alpha = host.nodeWithText(QStringLiteral("alpha"));
    ASSERT_TRUE(beta && alpha);
    ASSERT_EQ(host.editor->orderedListRunStart(beta->id()), alpha->id());

    struct Case {
        const char* typed;
        bool pressOk;
        bool staysOpen;
        std::optional<int> stored;
    };
    const Case cases[] = {
        {"0", false, true, std::nullopt},   // Enter with 0 keeps the dialog open
        {"0", true, false, std::nullopt},   // OK with 0 closes without a change
        {"12", false, false, 12},           // Enter with 12 sets the run's start
    };
    for (const Case& c : cases) {
        ListStartNumberDialog* dialog = host.editor->showSetListStartNumberDialog(beta->id());
        ASSERT_NE(dialog, nullptr);
        QPointer<ListStartNumberDialog> guard(dialog);
        KeysHost::settle();
        EXPECT_EQ(dialog->field()->text(), QStringLiteral("1")) << c.typed; // nothing stored yet: 1
        dialog->field()->clear();
        QTest::keyClicks(dialog->field(), QString::fromLatin1(c.typed));
        if (c.pressOk)
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        else
            QTest::keyClick(dialog->field(), Qt::Key_Return);
        KeysHost::settle();
        EXPECT_EQ(guard && guard->isVisible(), c.staysOpen) << c.typed;
        EXPECT_EQ(host.doc().registries().listStartNumber(alpha->id()), c.stored) << c.typed;
        if (guard)
            guard->reject();
        KeysHost::settle();
    }
    // The run now counts from 12; the draft carries it.
    EXPECT_TRUE(host.editor->flushDraftNow(QStringLiteral("test")));
    EXPECT_NE(host.editor->session().lastDraftJson().find("\"start_number\":12"), std::string::npos)
        << host.editor->session().lastDraftJson();
    auto* reopened = host.editor->showSetListStartNumberDialog(alpha->id());
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->field()->text(), QStringLiteral("12"));
    reopened->reject();
    EXPECT_EQ(host.editor->showSetListStartNumberDialog(QStringLiteral("no-such-node")), nullptr);
}

} // namespace
