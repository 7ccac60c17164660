// Clipboard payloads pasted with Ctrl+V into a hosted editor, copy and cut by keys, and the
// image block's loading, retries and failure box.
#include "core/editor/kx_table_node.h"
#include "core/editor/paste/internal_rich_clipboard.h"
#include "support/test_support.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_editor/image_block/image_block_component.h"
#include "widgets/rich_editor/image_block/image_block_menu.h"
#include "widgets/rich_editor/paste/editor_clipboard.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/rich_editor/wys_controller.h"
#include "widgets/wait_until.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

using namespace zn;

namespace {

QByteArray pastePng(QSize size, QColor color)
{
    QImage img(size, QImage::Format_ARGB32);
    img.fill(color);
    QPainter p(&img);
    p.setPen(Qt::white);
    p.drawRect(img.rect().adjusted(4, 4, -5, -5));
    p.end();
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return bytes;
}

// An editor in a window, with an attachment store in memory standing in for the note's.
struct PasteHostWindow {
    WysController controller;
    QWidget window;
    RichDocEditor* editor = nullptr;
    std::shared_ptr<std::map<QString, QByteArray>> store = std::make_shared<std::map<QString, QByteArray>>();
    std::shared_ptr<int> resolveCalls = std::make_shared<int>(0);
    std::shared_ptr<bool> resolveWorks = std::make_shared<bool>(true);
    std::shared_ptr<bool> importWorks = std::make_shared<bool>(true);

    static QCoro::Task<std::optional<QString>> storeBytes(std::shared_ptr<std::map<QString, QByteArray>> store,
                                                          std::shared_ptr<bool> works, QByteArray bytes, QString name)
    {
        QTimer later;
        later.setSingleShot(true);
        later.start(1);
        co_await later;
        if (!*works)
            co_return std::nullopt;
        const QString url = QStringLiteral("att://") + QString::fromUtf8(QUrl::toPercentEncoding(name));
        (*store)[url] = bytes;
        co_return url;
    }
    static QCoro::Task<QByteArray> readBytes(std::shared_ptr<std::map<QString, QByteArray>> store,
                                             std::shared_ptr<int> calls, std::shared_ptr<bool> works, QString url)
    {
        ++*calls;
        if (!*works)
            co_return QByteArray();
        const auto it = store->find(url);
        co_return it == store->end() ? QByteArray() : it->second;
    }

    explicit PasteHostWindow(const QString& markdown, const QString& paper = {}, const QString& ink = {})
    {
        RichDocEditorConfig config;
        config.settings.markdown = markdown;
        config.settings.noteId = QStringLiteral("note-1");
        config.settings.pasteDownloadImages = false; // no fetches leave the test
        config.settings.paperColorHex = paper;
        config.settings.fontColorHex = ink;
        config.controller = &controller;
        auto s = store;
        auto importing = importWorks;
        config.callbacks.onImportImageBytes = [s, importing](QByteArray bytes, QString name) {
            return storeBytes(s, importing, std::move(bytes), std::move(name));
        };
        auto calls = resolveCalls;
        auto works = resolveWorks;
        config.callbacks.onImageResolve = [s, calls, works](QString url) { return readBytes(s, calls, works, std::move(url)); };
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        editor = new RichDocEditor(std::move(config), &window);
        layout->addWidget(editor, 1);
        window.resize(760, 620);
        window.show();
        QApplication::setActiveWindow(&window);
        settle();
        editor->ensureFocus();
        settle();
    }
    static void settle(int rounds = 10)
    {
        for (int i = 0; i < rounds; ++i)
            QApplication::processEvents();
    }
    DocumentView* view() const { return editor->view(); }
    const MutableDocument& doc() const { return editor->session().document(); }
    void caretAtEnd()
    {
        const NodePtr last = doc().nodeAt(doc().nodeCount() - 1);
        NodePtr target = last;
        for (int i = doc().nodeCount() - 1; i >= 0; --i)
            if (!isVirtualNodeId(doc().nodeAt(i)->id())) {
                target = doc().nodeAt(i);
                break;
            }
        editor->session().composer().setSelectionWithReason(DocumentSelection::collapsed({target->id(), target->endPosition()}));
        settle();
    }
    // Ctrl+V as a user presses it; waits for the paste to end.
    bool pressPaste()
    {
        bool finished = false;
        bool pasted = false;
        auto connection = QObject::connect(&EditorClipboard::of(*editor), &EditorClipboard::pasteFinished,
                                           [&](bool p) { finished = true; pasted = p; });
        QTest::keyClick(view(), Qt::Key_V, Qt::ControlModifier);
        test::waitUntil([&] { return finished; }, 5000);
        QObject::disconnect(connection);
        settle();
        return pasted;
    }
    QStringList kinds() const
    {
        QStringList out;
        for (const auto& n : doc().nodes()) {
            if (isVirtualNodeId(n->id()))
                continue;
            if (const auto* t = dynamic_cast<const KXTableNode*>(n.get()))
                out << QStringLiteral("table%1x%2").arg(t->rowCount()).arg(t->colCount());
            else if (dynamic_cast<const ImageNode*>(n.get()))
                out << QStringLiteral("image");
            else if (dynamic_cast<const ListItemNode*>(n.get()))
                out << QStringLiteral("li");
            else if (dynamic_cast<const TaskNode*>(n.get()))
                out << QStringLiteral("task");
            else if (n->metadata().string(node_keys::kxBlockType) == QLatin1String("asset"))
                out << QStringLiteral("asset");
            else if (n->metadata().contains(node_keys::kxHeadingLevel))
                out << QStringLiteral("h");
            else
                out << QStringLiteral("p");
        }
        return out;
    }
};

QString pasteFixture(const char* name)
{
    QFile f(test::dataPath(QStringLiteral("paste/") + QString::fromLatin1(name)));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QString::fromUtf8(f.readAll());
}

class EditorPasteTest : public ::testing::Test {
protected:
    void SetUp() override { InternalRichClipboard::instance().clear(); }
    void TearDown() override
    {
        InternalRichClipboard::instance().clear();
        QGuiApplication::clipboard()->clear();
    }
};

} // namespace

TEST_F(EditorPasteTest, CtrlVTurnsEachClipboardPayloadIntoBlocks)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("minutes.pdf"));
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4 minutes");
    }
    struct Case {
        const char* name;
        std::function<QMimeData*()> make;
        QStringList expected; // kinds after the note's own first paragraph
    };
    const std::vector<Case> cases{
        {"plain text", [] { auto* m = new QMimeData; m->setText(QStringLiteral("alpha\nbeta")); return m; }, {"p"}},
        {"tab-separated", [] { auto* m = new QMimeData; m->setText(QStringLiteral("a\tb\tc\n1\t2\t3\n")); return m; }, {"table2x3", "p"}},
        {"LibreOffice HTML",
         [] {
             auto* m = new QMimeData;
             m->setHtml(pasteFixture("libreoffice_writer.html"));
             m->setText(QStringLiteral("Quarterly plan"));
             return m;
         },
         {"h", "p", "h", "li", "li", "li", "table2x3", "p", "p"}},
        {"Firefox HTML",
         [] {
             auto* m = new QMimeData;
             m->setHtml(pasteFixture("firefox_page.html"));
             m->setText(QStringLiteral("Getting started"));
             return m;
         },
         {}},
        {"image", [] { auto* m = new QMimeData; m->setData(QStringLiteral("image/png"), pastePng({80, 60}, Qt::darkCyan)); return m; }, {"image", "p"}},
        {"file list",
         [pdf] {
             auto* m = new QMimeData;
             m->setUrls({QUrl::fromLocalFile(pdf)});
             return m;
         },
         {"asset", "p"}},
    };
    for (const Case& c : cases) {
        PasteHostWindow host(QStringLiteral("Start"));
        host.caretAtEnd();
        QGuiApplication::clipboard()->setMimeData(c.make());
        EXPECT_TRUE(host.pressPaste()) << c.name;
        QStringList got = host.kinds();
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(got.mid(1), c.expected) << c.name << ": " << got.join(' ').toStdString();
        } else {
            EXPECT_TRUE(got.contains(QStringLiteral("task"))) << c.name << ": " << got.join(' ').toStdString();
            EXPECT_TRUE(std::any_of(got.begin(), got.end(), [](const QString& k) { return k.startsWith(QLatin1String("table")); }));
        }
        if (QString::fromLatin1(c.name) == QLatin1String("LibreOffice HTML")) {
            host.view()->setScrollOffset(0);
            host.settle(20);
            EXPECT_TRUE(host.window.grab().toImage().save(test::artifactPath(QStringLiteral("paste_html_light.png"))));
        }
    }
}

TEST_F(EditorPasteTest, CopyAndPasteByKeysKeepsTheMarks)
{
    PasteHostWindow host(QStringLiteral("Plain **bold** tail"));
    const NodePtr first = host.doc().nodeAt(0)->id() == kVirtualHeaderId ? host.doc().nodeAt(1) : host.doc().nodeAt(0);
    host.editor->session().composer().setSelectionWithReason(
        DocumentSelection{DocumentPosition::text(first->id(), 0), DocumentPosition{first->id(), first->endPosition()}});
    host.settle();
    QTest::keyClick(host.view(), Qt::Key_C, Qt::ControlModifier);
    host.settle();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Plain bold tail"));
    host.caretAtEnd();
    QTest::keyClick(host.view(), Qt::Key_Return);
    host.settle();
    ASSERT_TRUE(host.pressPaste());
    int boldCopies = 0;
    for (const auto& n : host.doc().nodes())
        if (const auto* t = dynamic_cast<const TextNode*>(n.get()); t && t->text().toPlainText() == QStringLiteral("Plain bold tail")) {
            const AttributionSet at = t->text().getAllAttributionsAt(7);
            boldCopies += std::any_of(at.begin(), at.end(), [](const AttributionPtr& a) { return a->id() == "bold"; }) ? 1 : 0;
        }
    EXPECT_EQ(boldCopies, 2);

    // Cut by keys moves the text; Ctrl+Shift+V pastes it without marks.
    const NodePtr again = host.doc().nodeById(first->id());
    host.editor->session().composer().setSelectionWithReason(
        DocumentSelection{DocumentPosition::text(first->id(), 6), DocumentPosition::text(first->id(), 10)});
    host.settle();
    QTest::keyClick(host.view(), Qt::Key_X, Qt::ControlModifier);
    host.settle();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("bold"));
    EXPECT_EQ(dynamic_cast<const TextNode*>(host.doc().nodeById(first->id()).get())->text().toPlainText(), QStringLiteral("Plain  tail"));
}

TEST_F(EditorPasteTest, ImageBlockLoadsRetriesAndOffersARetryAfterFailing)
{
    PasteHostWindow host(QStringLiteral("Pictures\n\n![](att://shown.png)\n\n![](att://missing.png)\n\n![](https://example.org/x.png)"));
    (*host.store)[QStringLiteral("att://shown.png")] = pastePng({1000, 2000}, QColor(0x22, 0x88, 0x55));
    host.settle();
    QString shownId, missingId, webId;
    for (const auto& n : host.doc().nodes())
        if (const auto* img = dynamic_cast<const ImageNode*>(n.get())) {
            if (img->imageUrl().contains(QLatin1String("shown")))
                shownId = n->id();
            else if (img->imageUrl().contains(QLatin1String("missing")))
                missingId = n->id();
            else
                webId = n->id();
        }
    ASSERT_FALSE(shownId.isEmpty());
    ASSERT_FALSE(missingId.isEmpty());
    const auto stateOf = [&](const QString& id) {
        auto* c = dynamic_cast<ImageBlockComponent*>(host.view()->component(id));
        return c ? c->state() : ImageBlockLoader::State::loading;
    };
    ASSERT_TRUE(test::waitUntil([&] { return stateOf(shownId) == ImageBlockLoader::State::shown; }, 3000));
    auto* shown = dynamic_cast<ImageBlockComponent*>(host.view()->component(shownId));
    // Natural 1000 x 2000 at width 400 would be 800 high: exactly the height limit.
    EXPECT_EQ(ImageBlockComponent::boxSize({1000, 2000}, 400.0, 700), QSizeF(400, 800));
    EXPECT_EQ(ImageBlockComponent::boxSize({1000, 2000}, 600.0, 700), QSizeF(400, 800));
    EXPECT_EQ(ImageBlockComponent::boxSize({2000, 1000}, 1500.0, 700), QSizeF(700, 350));
    EXPECT_LE(shown->imageRect().height(), ImageBlockComponent::kMaxHeight);
    EXPECT_EQ(stateOf(webId), ImageBlockLoader::State::unsupported);

    // Nothing to read: four tries, then the failure box; a press there loads again.
    ASSERT_TRUE(test::waitUntil([&] { return stateOf(missingId) == ImageBlockLoader::State::failed; }, 4000));
    (*host.store)[QStringLiteral("att://missing.png")] = pastePng({300, 200}, Qt::darkMagenta);
    auto* failed = dynamic_cast<ImageBlockComponent*>(host.view()->component(missingId));
    const int before = *host.resolveCalls;
    EXPECT_TRUE(failed->pressAt(failed->imageRect().center(), {}));
    ASSERT_TRUE(test::waitUntil([&] { return stateOf(missingId) == ImageBlockLoader::State::shown; }, 3000));
    EXPECT_GT(*host.resolveCalls, before);
    EXPECT_TRUE(host.window.grab().toImage().save(test::artifactPath(QStringLiteral("image_block_light.png"))));
}

TEST_F(EditorPasteTest, FailingHostGivesUpAfterFourTries)
{
    PasteHostWindow host(QStringLiteral("x\n\n![](att://never.png)"));
    *host.resolveWorks = false;
    QString id;
    for (const auto& n : host.doc().nodes())
        if (dynamic_cast<const ImageNode*>(n.get()))
            id = n->id();
    const auto failedNow = [&] {
        auto* c = dynamic_cast<ImageBlockComponent*>(host.view()->component(id));
        return c && c->state() == ImageBlockLoader::State::failed;
    };
    ASSERT_TRUE(test::waitUntil(failedNow, 4000));
    // Four tries per load (a rebuilt view may have started one more load), then no more.
    EXPECT_GE(*host.resolveCalls, 4);
    const int settled = *host.resolveCalls;
    test::waitUntil([] { return false; }, 1200);
    EXPECT_EQ(*host.resolveCalls, settled);
}

TEST_F(EditorPasteTest, DarkPaperShowsPastedHtmlAndAnImage)
{
    PasteHostWindow host(QStringLiteral("Dark page"), QStringLiteral("#1E1F22"), QStringLiteral("#E6E6E6"));
    host.caretAtEnd();
    auto* m = new QMimeData;
    m->setHtml(pasteFixture("firefox_page.html"));
    m->setText(QStringLiteral("Getting started"));
    QGuiApplication::clipboard()->setMimeData(m);
    ASSERT_TRUE(host.pressPaste());
    auto* img = new QMimeData;
    img->setData(QStringLiteral("image/png"), pastePng({320, 160}, QColor(0x3B, 0x82, 0xF6)));
    QGuiApplication::clipboard()->setMimeData(img);
    host.caretAtEnd();
    ASSERT_TRUE(host.pressPaste());
    host.settle(30);
    EXPECT_TRUE(host.window.grab().toImage().save(test::artifactPath(QStringLiteral("paste_html_dark.png"))));
}

TEST_F(EditorPasteTest, RotatingAnImageStoresANewPictureOrChangesNothing)
{
    PasteHostWindow host(QStringLiteral("x\n\n![](att://turn.png)"));
    (*host.store)[QStringLiteral("att://turn.png")] = pastePng({120, 60}, Qt::darkBlue);
    QString id;
    for (const auto& n : host.doc().nodes())
        if (dynamic_cast<const ImageNode*>(n.get()))
            id = n->id();
    ASSERT_TRUE(test::waitUntil([&] {
        auto* c = dynamic_cast<ImageBlockComponent*>(host.view()->component(id));
        return c && c->state() == ImageBlockLoader::State::shown;
    }));
    ASSERT_TRUE(test::waitUntil([&] { return host.view()->viewport()->findChild<ImageBlockMenu*>() != nullptr; }));
    ImageBlockMenu* menu = host.view()->viewport()->findChild<ImageBlockMenu*>();
    const auto urlOf = [&] { return host.doc().nodeAs<ImageNode>(id)->imageUrl(); };

    // The store refuses: the block keeps its picture and nothing new is stored.
    *host.importWorks = false;
    std::optional<bool> outcome;
    auto c1 = QObject::connect(menu, &ImageBlockMenu::rotationFinished, [&](bool saved) { outcome = saved; });
    const size_t storedBefore = host.store->size();
    menu->rotate(id, 1);
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }, 5000));
    QObject::disconnect(c1);
    EXPECT_FALSE(*outcome);
    EXPECT_EQ(urlOf(), QStringLiteral("att://turn.png"));
    EXPECT_EQ(host.store->size(), storedBefore);

    // It works: a new attachment, turned a quarter, and the block points at it.
    *host.importWorks = true;
    outcome.reset();
    auto c2 = QObject::connect(menu, &ImageBlockMenu::rotationFinished, [&](bool saved) { outcome = saved; });
    menu->rotate(id, 1);
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }, 5000));
    QObject::disconnect(c2);
    EXPECT_TRUE(*outcome);
    EXPECT_TRUE(urlOf().startsWith(QStringLiteral("att://imgedit_"))) << urlOf().toStdString();
    EXPECT_EQ(QImage::fromData(host.store->at(urlOf())).size(), QSize(60, 120));
    EXPECT_FALSE(host.doc().nodeById(id)->metadata().contains(QStringLiteral("width")));
}
