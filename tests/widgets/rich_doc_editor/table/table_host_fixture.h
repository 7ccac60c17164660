#pragma once
#include "core/editor/kx_table_node.h"
#include "utils/clock.h"
#include "widgets/rich_doc_editor/table/table_grid_menu.h"
#include "widgets/rich_doc_editor/table/table_grid_widget.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/rich_editor/wys_controller.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace zn::table_test {

// A window hosting one rich editor over a note with the given Markdown, on a stepped clock.
struct TableHost {
    ManualClock clock;
    WysController controller;
    QWidget window;
    RichDocEditor* editor = nullptr;

    explicit TableHost(const QString& markdown, const QString& paper = {}, const QString& ink = {},
                       const std::function<void(RichDocEditorConfig&)>& configure = {})
    {
        RichDocEditorConfig config;
        if (configure)
            configure(config);
        config.settings.markdown = markdown;
        config.settings.paperColorHex = paper;
        config.settings.fontColorHex = ink;
        config.controller = &controller;
        auto* layout = new QVBoxLayout(&window);
        editor = new RichDocEditor(std::move(config), &window, clock, clock);
        layout->addWidget(editor, 1);
        window.resize(760, 560);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        settle();
    }

    static void settle()
    {
        for (int i = 0; i < 6; ++i)
            QApplication::processEvents();
    }

    std::vector<TableGridWidget*> grids() const
    {
        std::vector<TableGridWidget*> out;
        for (QWidget* w : editor->findChildren<QWidget*>(QStringLiteral("tableGrid")))
            if (auto* g = dynamic_cast<TableGridWidget*>(w))
                out.push_back(g);
        std::sort(out.begin(), out.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
        return out;
    }
    TableGridWidget* grid(size_t i = 0) const
    {
        auto all = grids();
        return i < all.size() ? all[i] : nullptr;
    }
    std::vector<std::shared_ptr<const KXTableNode>> tables() const
    {
        std::vector<std::shared_ptr<const KXTableNode>> out;
        for (const auto& n : editor->session().document().nodes())
            if (auto t = std::dynamic_pointer_cast<const KXTableNode>(n))
                out.push_back(t);
        return out;
    }
    QString cell(int row, int col, size_t table = 0) const { return tables().at(table)->cellAt(row, col).toPlainText(); }

    void click(TableGridWidget* g, int row, int col, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(g, Qt::LeftButton, mods, g->cellRect(row, col).center());
        settle();
    }
    // Keys go where the focus is, as the user's do.
    void type(const QString& text)
    {
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        settle();
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = {})
    {
        QTest::keyClick(QApplication::focusWidget(), k, mods);
        settle();
    }
    void menu(TableGridWidget* g, const char* action)
    {
        QMenu* m = createTableGridMenu(*g, g->host(), g);
        auto* a = m->findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_TRUE(a) << action;
        a->trigger();
        delete m;
        settle();
    }
    void undo()
    {
        editor->undo();
        settle();
    }
    QString toastText() const
    {
        QWidget* t = editor->toast();
        if (!t || !t->isVisible())
            return {};
        const auto* label = qobject_cast<QLabel*>(t);
        return label ? label->text() : QString();
    }
};

} // namespace zn::table_test
