#include "support/test_support.h"
#include "utils/clock.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_doc_editor/lined_empty_paragraph.h"
#include "widgets/rich_editor/editor_status_bar.h"
#include "widgets/rich_editor/page_zoom_control.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/rich_editor/wys_controller.h"
#include "widgets/rich_editor/zoom/editor_footer_row.h"

#include "../ui_events.h"

#include <QApplication>
#include <QDir>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace zn;

// Ruled paper with empty lines typed between paragraphs and the footer row under the
// editor, on light and dark paper; the pictures go to /tmp for a look.
TEST(EditorShellScreens, RuledPaperWithEmptyLinesAndTheFooterRow)
{
    const struct {
        const char* name;
        const char* paper;
    } papers[] = {{"light", "FFFDF7"}, {"dark", "1E1F22"}};
    for (const auto& paper : papers) {
        SCOPED_TRACE(paper.name);
        ManualClock clock;
        WysController controller;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        RichDocEditorConfig config;
        config.settings.markdown =
            QStringLiteral("First thoughts of the day, written on ruled paper.\n\nA second paragraph follows after two "
                           "empty lines.\n\nThe end.\n");
        config.settings.lined = true;
        config.settings.fontSize = 16;
        config.settings.lineHeight = 1.75;
        config.settings.paperColorHex = QString::fromLatin1(paper.paper);
        config.controller = &controller;
        std::vector<double> zooms;
        auto* footer = new EditorFooterRow(&window);
        config.callbacks.onWordCountChanged = [footer](int words) { footer->setWordCount(words); };
        auto* editor = new RichDocEditor(std::move(config), &window, clock, clock);
        layout->addWidget(editor, 1);
        layout->addWidget(footer);
        footer->setPaperColorHex(QString::fromLatin1(paper.paper));
        footer->attach(editor);
        footer->setZoom(1.25);
        footer->onZoomChanged = [&zooms, footer](double z) {
            zooms.push_back(z);
            footer->setZoom(z);
        };
        window.resize(640, 420);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        for (int i = 0; i < 6; ++i)
            QApplication::processEvents();

        DocumentView* view = editor->view();
        ASSERT_TRUE(view);
        QString first;
        for (const auto& n : editor->session().document().nodes())
            if (const auto* t = dynamic_cast<const TextNode*>(n.get()); t && t->text().toPlainText().startsWith(QStringLiteral("First")))
                first = n->id();
        const auto rect = view->nodeRect(first);
        ASSERT_TRUE(rect);
        test::mouseClick(view->viewport(), view->documentToViewport(rect->center()).toPoint());
        test::keyClick(view, Qt::Key_End);
        test::keyClick(view, Qt::Key_Return);
        test::keyClick(view, Qt::Key_Return);
        for (int i = 0; i < 6; ++i)
            QApplication::processEvents();
        int empties = 0;
        for (const auto& n : editor->session().document().nodes())
            if (dynamic_cast<LinedEmptyParagraph*>(view->component(n->id())))
                ++empties;
        EXPECT_EQ(empties, 2);

        EXPECT_EQ(footer->zoomControl()->text(), QStringLiteral("125%"));
        EXPECT_TRUE(footer->statusBar()->text().endsWith(QLatin1Char('%'))) << footer->statusBar()->text().toStdString();
        // The popover opens from the percentage; its reset asks for 100 %.
        QTest::mouseClick(footer->zoomControl(), Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_TRUE(footer->zoomControl()->popover());
        footer->zoomControl()->slider()->setValue(0);
        QApplication::processEvents();
        ASSERT_FALSE(zooms.empty());
        EXPECT_DOUBLE_EQ(zooms.back(), 0.25);

        const QString shot = QDir::temp().filePath(QStringLiteral("hshell-ruled-%1.png").arg(QString::fromLatin1(paper.name)));
        EXPECT_TRUE(window.grab().save(shot));
        footer->zoomControl()->togglePopover();
        QApplication::processEvents();
    }
}
