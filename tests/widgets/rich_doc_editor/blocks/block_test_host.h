#pragma once
// A window with one rich editor over a Markdown note, on a clock the test steps, for the
// block components' tests.
#include "support/test_support.h"
#include "utils/clock.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/rich_editor/wys_controller.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace zn::test {

struct BlockHost {
    ManualClock clock;
    WysController controller;
    QWidget window;
    RichDocEditor* editor = nullptr;

    explicit BlockHost(RichDocEditorSettings settings, QSize size = {760, 900})
    {
        RichDocEditorConfig config;
        config.settings = std::move(settings);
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
    }

    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    DocumentView& view() const { return *editor->view(); }
    const MutableDocument& document() const { return editor->session().document(); }

    QString idWithText(const QString& text) const
    {
        for (const auto& n : document().nodes())
            if (const auto* t = dynamic_cast<const TextNode*>(n.get()); t && t->text().toPlainText() == text)
                return n->id();
        return {};
    }
    template <typename T>
    QString firstIdOf() const
    {
        for (const auto& n : document().nodes())
            if (dynamic_cast<const T*>(n.get()))
                return n->id();
        return {};
    }

    // A left click at a point of a node's component (component coordinates), through the
    // viewport as a user clicks.
    void clickInNode(const QString& id, QPointF local)
    {
        view().ensurePositionVisible(DocumentPosition{id, document().nodeById(id)->beginningPosition()});
        settle();
        const auto rect = view().nodeRect(id);
        ASSERT_TRUE(rect.has_value());
        const QPoint p = view().documentToViewport(rect->topLeft() + local).toPoint();
        QWidget* vp = view().viewport();
        const QPointF global = vp->mapToGlobal(QPointF(p));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(vp, &release);
        settle();
    }
};

} // namespace zn::test
