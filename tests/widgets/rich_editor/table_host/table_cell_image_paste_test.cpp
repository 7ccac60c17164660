// A picture pasted with Ctrl+V while the selection is on a table whose cell is active goes
// into that cell as one undo step; anywhere else it becomes an image block.
#include "core/editor/kx_table_node.h"
#include "core/editor/table/table_edit_host.h"
#include "support/test_support.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/rich_editor/table/table_editor_wiring.h"
#include "widgets/rich_editor/wys_controller.h"
#include "widgets/wait_until.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QCoro/QCoroTimer>

#include <map>

using namespace zn;

namespace {

QCoro::Task<std::optional<QString>> cellPasteStore(std::shared_ptr<std::map<QString, QByteArray>> store, QByteArray bytes,
                                                   QString name)
{
    QTimer later;
    later.setSingleShot(true);
    later.start(1);
    co_await later;
    const QString url = QStringLiteral("att://") + name;
    (*store)[url] = bytes;
    co_return url;
}

struct CellPasteHost {
    WysController controller;
    QWidget window;
    RichDocEditor* editor = nullptr;
    std::shared_ptr<std::map<QString, QByteArray>> store = std::make_shared<std::map<QString, QByteArray>>();

    CellPasteHost()
    {
        RichDocEditorConfig config;
        config.settings.markdown = QStringLiteral("Prices\n\n| Item | Photo |\n|---|---|\n| Pear | |\n\nAfter\n");
        config.settings.noteId = QStringLiteral("note-1");
        config.settings.pasteDownloadImages = false;
        config.controller = &controller;
        auto s = store;
        config.callbacks.onImportImageBytes = [s](QByteArray bytes, QString name) {
            return cellPasteStore(s, std::move(bytes), std::move(name));
        };
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        editor = new RichDocEditor(std::move(config), &window);
        layout->addWidget(editor, 1);
        window.resize(700, 500);
        window.show();
        QApplication::setActiveWindow(&window);
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        editor->ensureFocus();
    }
    const MutableDocument& doc() const { return editor->session().document(); }
    QString tableId() const
    {
        for (const auto& n : doc().nodes())
            if (dynamic_cast<const KXTableNode*>(n.get()))
                return n->id();
        return {};
    }
    int imageBlocks() const
    {
        int count = 0;
        for (const auto& n : doc().nodes())
            count += dynamic_cast<const ImageNode*>(n.get()) ? 1 : 0;
        return count;
    }
    void pasteImage()
    {
        QImage img(QSize(40, 30), QImage::Format_ARGB32);
        img.fill(Qt::darkGreen);
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "PNG");
        auto* mime = new QMimeData;
        mime->setData(QStringLiteral("image/png"), bytes);
        QGuiApplication::clipboard()->setMimeData(mime);
        editor->view()->setFocus();
        QTest::keyClick(editor->view(), Qt::Key_V, Qt::ControlModifier);
    }
};

TEST(TableCellImagePaste, APastedPictureGoesIntoTheActiveCellOfTheSelectedTable)
{
    CellPasteHost host;
    const QString table = host.tableId();
    ASSERT_FALSE(table.isEmpty());
    TableEditorWiring* wiring = TableEditorWiring::of(*host.editor);
    ASSERT_NE(wiring, nullptr);
    // The table view reports the cell the user made active.
    wiring->host()->reportActiveCell(table, 1, 1);
    host.editor->session().composer().setSelectionWithReason(
        DocumentSelection::collapsed(DocumentPosition::upstream(table)));
    host.pasteImage();
    ASSERT_TRUE(test::waitUntil([&] {
        const auto t = host.doc().nodeAs<KXTableNode>(table);
        return t && t->cellImageAt(1, 1).has_value();
    }, 4000));
    const auto cell = host.doc().nodeAs<KXTableNode>(table)->cellImageAt(1, 1);
    EXPECT_TRUE(host.store->count(*cell)) << cell->toStdString();
    EXPECT_EQ(host.imageBlocks(), 0);
    // One undo takes the picture out of the cell again.
    host.editor->view()->setFocus();
    QTest::keyClick(host.editor->view(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(test::waitUntil([&] {
        const auto t = host.doc().nodeAs<KXTableNode>(table);
        return t && !t->cellImageAt(1, 1).has_value();
    }));

    // With the caret in a paragraph the same paste makes an image block.
    for (const auto& n : host.doc().nodes())
        if (const auto* p = dynamic_cast<const ParagraphNode*>(n.get()); p && p->text().toPlainText() == QLatin1String("After"))
            host.editor->session().composer().setSelectionWithReason(
                DocumentSelection::collapsed(DocumentPosition::text(n->id(), 5)));
    host.pasteImage();
    EXPECT_TRUE(test::waitUntil([&] { return host.imageBlocks() == 1; }, 4000));
    EXPECT_FALSE(host.doc().nodeAs<KXTableNode>(table)->cellImageAt(1, 1).has_value());
}

} // namespace
