// Copy and paste in the main window's editor as a user does it, on a real vault: a formatted
// paragraph copied and pasted keeps its marks in the stored note; a pasted picture is stored
// encrypted as an attachment of the note and shows as an image block; pasted HTML becomes
// blocks.
#include "main/home_vault_flow.h"
#include "main/main_window.h"
#include "main/notes_app.h"
#include "main/support/main_window_fixture.h"
#include "services/session/vault_session.h"
#include "services/vault/encrypted_repo.h"
#include "support/test_support.h"
#include "widgets/editor_pane/editor_pane.h"
#include "widgets/home/home_page.h"
#include "widgets/library/library_sidebar.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_editor/image_block/image_block_component.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/vault/ui_events.h"

#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

using namespace zn;
namespace ui = zn::test::ui;
using Json = nlohmann::ordered_json;

namespace {

constexpr int kPasteSlow = test::mainwin::kSlowWait;

struct PasteMainWindowTest : test::mainwin::MainWindowTest {};

void collectPasteBlocks(const Json& j, std::vector<Json>& out)
{
    if (j.is_object()) {
        if (j.contains("type") && j.contains("content"))
            out.push_back(j);
        for (const auto& [k, v] : j.items())
            collectPasteBlocks(v, out);
    } else if (j.is_array()) {
        for (const auto& v : j)
            collectPasteBlocks(v, out);
    }
}

QByteArray samplePng()
{
    QImage img(240, 140, QImage::Format_ARGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 240, 140);
    g.setColorAt(0, QColor(0x3B, 0x82, 0xF6));
    g.setColorAt(1, QColor(0xF5, 0x9E, 0x0B));
    p.fillRect(img.rect(), g);
    p.setPen(Qt::white);
    p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("pasted"));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

TEST_F(PasteMainWindowTest, CopyPasteKeepsMarksAndPastedPicturesAreStoredInTheVault)
{
    QDir().mkpath(tmp.path() + QStringLiteral("/Documents"));
    MainWindow window;
    window.resize(1100, 760);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_NO_FATAL_FAILURE(
        test::mainwin::createVaultThroughGate(&window, QStringLiteral("Clippings"), QStringLiteral("Tall-Oak-7731")));
    HomeVaultFlow* flow = window.notesApp()->vaultFlow();
    ASSERT_TRUE(ui::waitUntil([&] { return flow->library()->isVisible(); }, kPasteSlow));
    ui::click(flow->library()->findChild<QWidget*>(QStringLiteral("libraryNewNote")));
    ASSERT_TRUE(ui::waitUntil([&] { return flow->openNoteId().has_value(); }, kPasteSlow));
    const QString noteId = *flow->openNoteId();
    EditorPane* pane = flow->editorPane();
    ASSERT_TRUE(ui::waitUntil([&] { return pane->editor() && !pane->editor()->isLoadingDocument(); }, kPasteSlow));
    QApplication::setActiveWindow(&window);
    pane->focusEditor();
    RichDocEditor* editor = pane->editor();
    DocumentView* view = editor->view();
    ASSERT_TRUE(ui::waitUntil([&] { return view->hasFocus(); }, kPasteSlow));
    auto key = [&](Qt::Key k, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(view, k, mods);
        ui::settle(20);
    };

    // A paragraph with a bold word, copied whole and pasted on the next line.
    key(Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(view, QStringLiteral("Walnut crack"));
    ui::settle(20);
    for (int i = 0; i < 5; ++i)
        key(Qt::Key_Left, Qt::ShiftModifier);
    key(Qt::Key_B, Qt::ControlModifier);
    key(Qt::Key_End);
    key(Qt::Key_Home, Qt::ShiftModifier);
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Walnut crack"));
    key(Qt::Key_End);
    key(Qt::Key_Return);
    key(Qt::Key_V, Qt::ControlModifier);
    ui::settle(40);

    // A picture on the clipboard: stored in the vault, shown as an image block.
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("image/png"), samplePng());
    QGuiApplication::clipboard()->setMimeData(mime);
    key(Qt::Key_End, Qt::ControlModifier);
    key(Qt::Key_V, Qt::ControlModifier);
    const auto imageNode = [&]() -> const ImageNode* {
        for (const auto& n : editor->session().document().nodes())
            if (const auto* img = dynamic_cast<const ImageNode*>(n.get()))
                return img;
        return nullptr;
    };
    ASSERT_TRUE(ui::waitUntil([&] { return imageNode() != nullptr; }, kPasteSlow));
    EXPECT_TRUE(imageNode()->imageUrl().startsWith(QStringLiteral("att://pasted-")));
    EncryptedRepo* repo = flow->session()->repo();
    const QStringList attachments = test::runTask(repo->listAttachmentNames(noteId));
    ASSERT_EQ(attachments.size(), 1) << attachments.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(test::runTask(repo->readAttachment(noteId, attachments.first())), samplePng());
    const QString imageId = imageNode()->id();
    ASSERT_TRUE(ui::waitUntil(
        [&] {
            auto* c = dynamic_cast<ImageBlockComponent*>(view->component(imageId));
            return c && c->state() == ImageBlockLoader::State::shown;
        },
        kPasteSlow));

    // The stored note keeps the marks of both paragraphs.
    std::string dump;
    const bool stored = ui::waitUntil(
        [&] {
            const auto json = test::runTask(repo->readPrimaryJson(noteId));
            if (!json)
                return false;
            dump = json->dump();
            std::vector<Json> blocks;
            collectPasteBlocks(*json, blocks);
            int boldWalnuts = 0;
            bool image = false;
            for (const auto& b : blocks) {
                const Json& c = b["content"];
                if (c.is_object() && c.value("text", std::string()) == "Walnut crack" && b.dump().find("bold") != std::string::npos)
                    ++boldWalnuts;
                image |= b["type"] == "image";
            }
            return boldWalnuts == 2 && image;
        },
        kPasteSlow);
    EXPECT_TRUE(stored) << dump;

    // Pasted HTML from a word processor.
    QFile fixture(test::dataPath(QStringLiteral("paste/libreoffice_writer.html")));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    auto* html = new QMimeData;
    html->setHtml(QString::fromUtf8(fixture.readAll()));
    html->setText(QStringLiteral("Quarterly plan"));
    QGuiApplication::clipboard()->setMimeData(html);
    key(Qt::Key_End, Qt::ControlModifier);
    key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(ui::waitUntil(
        [&] {
            for (const auto& n : editor->session().document().nodes())
                if (const auto* t = dynamic_cast<const TextNode*>(n.get()); t && t->text().toPlainText() == QStringLiteral("Quarterly plan"))
                    return true;
            return false;
        },
        kPasteSlow));
    view->ensurePositionVisible(DocumentPosition{imageId, UpstreamDownstreamNodePosition::upstream()});
    ui::settle(HomePage::kCrossFadeMs + 300);
    EXPECT_TRUE(window.grab().toImage().save(test::artifactPath(QStringLiteral("paste_main_light.png"))));
    window.notesApp()->setThemeMode(ThemeMode::dark);
    ui::settle(300);
    EXPECT_TRUE(window.grab().toImage().save(test::artifactPath(QStringLiteral("paste_main_dark.png"))));
}

} // namespace
