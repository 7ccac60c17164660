#pragma once
#include "core/commands/command_tables.h"
#include "widgets/home/home_page.h"
#include "widgets/home/home_test_support.h"

#include <QLineEdit>
#include <QTextEdit>
#include <QVBoxLayout>

#include <memory>

namespace zn::test {

// A window holding a started home page with a vault open, a library column with a search
// field and a text editor as the editor area, and its own command registry.
struct HomeFixture {
    QWidget window;
    HomePage* page = nullptr;
    QLineEdit* search = nullptr;
    QTextEdit* editor = nullptr;
    std::unique_ptr<CommandRegistry> registry = std::make_unique<CommandRegistry>();

    explicit HomeFixture(const std::function<void(HomePage::Hooks&)>& configure = {}, QSize size = {1000, 700})
    {
        initializeCommands(*registry);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        page = new HomePage(&window);
        layout->addWidget(page);
        HomePage::Hooks hooks;
        hooks.registry = registry.get();
        if (configure)
            configure(hooks);
        page->setHooks(std::move(hooks));
        auto* column = new QWidget;
        column->setObjectName(QStringLiteral("LibraryColumn"));
        search = new QLineEdit(column);
        (new QVBoxLayout(column))->addWidget(search);
        page->setLibraryColumn(column);
        editor = new QTextEdit;
        page->setEditorArea(editor);
        window.resize(size);
        page->start();
        HomeScreenInputs inputs;
        inputs.bootstrapping = false;
        inputs.vaultOpen = true;
        page->setScreenInputs(inputs);
        showActive(&window);
        settle(); // the after-first-frame steps bind the commands
    }
};

} // namespace zn::test
