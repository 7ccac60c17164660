// Downloads of pasted images against a local HTTP server that stalls, streams too much and
// serves more images than one paste may fetch.
#include "../editor/ops/ops_fixture.h"

#include "core/editor/paste/image_fetcher.h"
#include "core/editor/paste/paste_pipeline.h"
#include "support/test_support.h"

#include <httplib.h>

#include <QElapsedTimer>
#include <QTimer>
#include <QCoro/QCoroTimer>

#include <atomic>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

using namespace zn;
using namespace zn::test;

namespace {

const std::string kFetchPngBody = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100, 'p');

// A server on 127.0.0.1 with the misbehaving routes the tests need.
struct ImageServer {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::atomic<int> imageRequests{0};
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::string lastUserAgent;
    bool lastHadReferer = false;

    ImageServer()
    {
        server.Get(R"(/img/(\d+)\.png)", [this](const httplib::Request& req, httplib::Response& res) {
            ++imageRequests;
            {
                std::lock_guard<std::mutex> g(lock);
                lastUserAgent = req.get_header_value("User-Agent");
                lastHadReferer = req.has_header("Referer");
            }
            res.set_content(kFetchPngBody, "image/png");
        });
        server.Get("/stall.png", [this](const httplib::Request&, httplib::Response& res) {
            // Headers go out, then nothing more until the test ends.
            res.set_chunked_content_provider("image/png", [this](size_t, httplib::DataSink& sink) {
                for (int i = 0; i < 300 && !stop; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                sink.done();
                return true;
            });
        });
        server.Get("/flood.png", [this](const httplib::Request&, httplib::Response& res) {
            // No length given, and far more than any cap.
            res.set_chunked_content_provider("image/png", [this](size_t offset, httplib::DataSink& sink) {
                if (stop || offset > 64u * 1024 * 1024)
                    return false;
                const std::string chunk(64 * 1024, 'x');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        server.Get("/big-declared.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(3 * 1024 * 1024, 'x'), "image/png");
        });
        server.Get("/missing.png", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~ImageServer()
    {
        stop = true;
        server.stop();
        thread.join();
    }
    QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path); }
};

ImageFetchLimits fetchTestLimits()
{
    ImageFetchLimits l;
    l.allowPrivateHosts = true; // the test server is on this machine
    l.firstByteTimeoutMs = 2000;
    l.idleTimeoutMs = 300;
    l.totalTimeoutMs = 1500;
    l.maxBytesPerImage = 1024 * 1024;
    l.maxTotalBytes = 4 * 1024 * 1024;
    l.maxImages = 50;
    return l;
}

} // namespace

TEST(ImageFetcher, StalledDownloadEndsAtTheTimeLimit)
{
    ImageServer server;
    ImageFetcher fetcher(fetchTestLimits());
    QElapsedTimer t;
    t.start();
    const FetchResult r = runTask(fetcher.fetch(QUrl(server.url(QStringLiteral("/stall.png")))));
    EXPECT_EQ(r.outcome, FetchOutcome::timedOut);
    EXPECT_TRUE(r.bytes.isEmpty());
    EXPECT_LT(t.elapsed(), 2500);
}

TEST(ImageFetcher, DownloadsOverTheCapStopAndKeepNothing)
{
    ImageServer server;
    ImageFetcher fetcher(fetchTestLimits());
    const FetchResult flood = runTask(fetcher.fetch(QUrl(server.url(QStringLiteral("/flood.png")))));
    EXPECT_EQ(flood.outcome, FetchOutcome::tooLarge);
    EXPECT_TRUE(flood.bytes.isEmpty());
    const FetchResult declared = runTask(fetcher.fetch(QUrl(server.url(QStringLiteral("/big-declared.png")))));
    EXPECT_EQ(declared.outcome, FetchOutcome::tooLarge);
    const FetchResult missing = runTask(fetcher.fetch(QUrl(server.url(QStringLiteral("/missing.png")))));
    EXPECT_EQ(missing.outcome, FetchOutcome::failed);
    EXPECT_EQ(missing.status, 404);
}

TEST(ImageFetcher, SendsItsOwnUserAgentAndNoReferer)
{
    ImageServer server;
    ImageFetcher fetcher(fetchTestLimits());
    const FetchResult r = runTask(fetcher.fetch(QUrl(server.url(QStringLiteral("/img/1.png")))));
    ASSERT_EQ(r.outcome, FetchOutcome::ok);
    EXPECT_EQ(r.bytes.toStdString(), kFetchPngBody);
    std::lock_guard<std::mutex> g(server.lock);
    EXPECT_EQ(server.lastUserAgent, "zindlenotes");
    EXPECT_FALSE(server.lastHadReferer);
}

TEST(ImageFetcher, LocalAddressesNeedTheUsersChoiceAndCancelEndsEverything)
{
    ImageServer server;
    ImageFetchLimits strict = fetchTestLimits();
    strict.allowPrivateHosts = false;
    ImageFetcher refusing(strict);
    EXPECT_EQ(runTask(refusing.fetch(QUrl(server.url(QStringLiteral("/img/1.png"))))).outcome, FetchOutcome::refused);
    EXPECT_EQ(server.imageRequests.load(), 0);
    EXPECT_TRUE(ImageFetcher::isPrivateHost(QStringLiteral("192.168.1.4")));
    EXPECT_TRUE(ImageFetcher::isPrivateHost(QStringLiteral("[::1]")));
    EXPECT_FALSE(ImageFetcher::isPrivateHost(QStringLiteral("93.184.216.34")));

    ImageFetcher fetcher(fetchTestLimits());
    auto stalled = fetcher.fetch(QUrl(server.url(QStringLiteral("/stall.png"))));
    QTimer::singleShot(50, [&fetcher] { fetcher.cancel(); });
    EXPECT_EQ(runTask(std::move(stalled)).outcome, FetchOutcome::cancelled);
    EXPECT_EQ(runTask(fetcher.fetch(QUrl(server.url(QStringLiteral("/img/2.png"))))).outcome, FetchOutcome::cancelled);
}

TEST(ImageFetcher, PastedHtmlFetchesAtMostTheImageCap)
{
    ImageServer server;
    OpsSession s({p("a", "")});
    s.caret("a", 0);
    int stored = 0;
    PasteHost host;
    host.ops = [&s] { return s.ops.get(); };
    host.importBytes = [&stored](QByteArray, QString name) {
        ++stored;
        return [](QString n) -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("att://") + n; }(name);
    };
    host.htmlImageLimits = fetchTestLimits();
    host.htmlImageLimits.maxImages = 5;
    PastePipeline pipeline(host);
    QString html = QStringLiteral("<ul>");
    for (int i = 0; i < 12; ++i)
        html += QStringLiteral("<li><img src=\"%1\" alt=\"p%2\"></li>").arg(server.url(QStringLiteral("/img/%1.png").arg(i))).arg(i);
    html += QStringLiteral("</ul>");
    ClipboardPayload payload;
    payload.text = QStringLiteral("x");
    payload.html = html;
    ASSERT_TRUE(runTask(pipeline.paste(payload)));
    EXPECT_EQ(pipeline.lastHandler(), QStringLiteral("HtmlPaste"));
    EXPECT_EQ(server.imageRequests.load(), 5);
    EXPECT_EQ(stored, 5);
    int links = 0;
    QStringList texts;
    for (const auto& n : s.doc.nodes())
        if (const auto* t = dynamic_cast<const TextNode*>(n.get())) {
            texts << t->text().toPlainText();
            links += t->text().toPlainText().startsWith(QLatin1String("[p")) ? 1 : 0;
        }
    EXPECT_EQ(links, 7) << texts.join(QStringLiteral(" | ")).toStdString(); // the images past the cap stay links
}

TEST(ImageFetcher, SettingOffDownloadsNothing)
{
    ImageServer server;
    OpsSession s({p("a", "")});
    s.caret("a", 0);
    PasteHost host;
    host.ops = [&s] { return s.ops.get(); };
    host.importBytes = [](QByteArray, QString name) {
        return [](QString n) -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("att://") + n; }(name);
    };
    host.downloadHtmlImages = [] { return false; };
    host.htmlImageLimits = fetchTestLimits();
    PastePipeline pipeline(host);
    ClipboardPayload payload;
    payload.html = QStringLiteral("<p><b>Look</b> <img src=\"%1\"></p>").arg(server.url(QStringLiteral("/img/1.png")));
    ASSERT_TRUE(runTask(pipeline.paste(payload)));
    EXPECT_EQ(server.imageRequests.load(), 0);
}
