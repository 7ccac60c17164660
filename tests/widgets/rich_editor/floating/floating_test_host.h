#pragma once
#include "core/editor/default_edit_commands.h"
#include "core/editor/text_style_attributions.h"
#include "utils/clock.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_editor/floating/floating_tools.h"
#include "widgets/rich_editor/floating/selection_toolbar.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/rich_editor/wys_controller.h"
#include "widgets/wait_until.h"

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

#include <vector>

namespace zn::test {

// A window hosting one rich editor on a clock the test steps, with helpers to select
// text, read marks and find the floating tools' widgets.
struct FloatingHost {
    ManualClock clock;
    WysController controller;
    std::vector<QString> linkClicks;
    std::vector<QString> attachments;
    QWidget window;
    RichDocEditor* editor = nullptr;

    explicit FloatingHost(const QString& markdown, RichDocEditorSettings settings = {}, QSize size = {900, 600})
    {
        RichDocEditorConfig config;
        settings.markdown = markdown;
        config.settings = std::move(settings);
        config.callbacks.onLinkClick = [this](const QString& t) { linkClicks.push_back(t); };
        config.callbacks.onOpenAttachment = [this](const QString& a) { attachments.push_back(a); };
        config.callbacks.onQueryWikiLinks = [](const QString& q) {
            return QStringList{QStringLiteral("Other note"), QStringLiteral("Other note#Plan")}.filter(q, Qt::CaseInsensitive);
        };
        config.controller = &controller;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        editor = new RichDocEditor(std::move(config), &window, clock, clock);
        layout->addWidget(editor, 1);
        window.resize(size);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        settle();
        controller.requestFocus();
        settle();
    }
    ~FloatingHost()
    {
        // Menus and dialogs the test left open go before the editor.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMenu*>(w) || qobject_cast<QDialog*>(w))
                w->close();
        settle();
    }

    static void settle()
    {
        for (int i = 0; i < 6; ++i)
            QApplication::processEvents();
    }

    FloatingTools& tools() { return *editor->floatingTools(); }
    SelectionToolbar& toolbar() { return tools().toolbar(); }
    DocumentView& view() { return *editor->view(); }
    MutableDocument& doc() { return editor->session().document(); }

    QString idWithText(const QString& text) const
    {
        for (const auto& n : editor->session().document().nodes())
            if (const auto* t = dynamic_cast<const TextNode*>(n.get()); t && t->text().toPlainText() == text)
                return n->id();
        return {};
    }
    const TextNode* node(const QString& id) const
    {
        return dynamic_cast<const TextNode*>(editor->session().document().nodeById(id).get());
    }
    void select(const QString& id, int start, int end)
    {
        editor->session().composer().setSelectionWithReason(
            DocumentSelection{DocumentPosition::text(id, start), DocumentPosition::text(id, end)});
    }
    // Selects and lets the selection settle, as a keyboard selection does.
    void selectSettled(const QString& id, int start, int end)
    {
        select(id, start, end);
        clock.advance(RichDocEditor::kSelectionSettleMs + 1);
        settle();
    }
    void addAttribution(const QString& id, int start, int end, AttributionPtr a)
    {
        editor->session().editor().execute(std::make_shared<AddTextAttributionsRequest>(
            DocumentRange{DocumentPosition::text(id, start), DocumentPosition::text(id, end)}, AttributionSet{a}));
        settle();
    }
    template <class A>
    const A* markAt(const QString& id, int offset) const
    {
        const TextNode* n = node(id);
        if (!n)
            return nullptr;
        for (const auto& a : n->text().getAllAttributionsAt(offset))
            if (const auto* x = dynamic_cast<const A*>(a.get()))
                return x;
        return nullptr;
    }
    bool namedAt(const QString& id, int offset, const QString& name) const
    {
        const TextNode* n = node(id);
        if (!n)
            return false;
        for (const auto& a : n->text().getAllAttributionsAt(offset))
            if (a->id() == name)
                return true;
        return false;
    }
    // The centre of a character in viewport coordinates.
    QPoint charCenter(const QString& id, int offset)
    {
        const DocumentSelection one{DocumentPosition::text(id, offset), DocumentPosition::text(id, offset + 1)};
        const QList<QRectF> rects = view().selectionRects(one);
        if (rects.isEmpty())
            return {};
        return view().documentToViewport(rects.first().center()).toPoint();
    }
    template <class W = QWidget>
    W* toolbarChild(const QString& name)
    {
        QFrame* panel = toolbar().panel();
        return panel ? panel->findChild<W*>(name) : nullptr;
    }
    static QMenu* openMenu(const QString& name)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible() && m->objectName() == name)
                return m;
        return nullptr;
    }
    static QAction* actionNamed(QMenu* menu, const QString& text)
    {
        for (QAction* a : menu->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
};

} // namespace zn::test
