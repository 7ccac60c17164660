// Downloads of cover images from a local server that answers well, stalls, sends too much
// or sends something that is no image.
#include "core/editor/blocks/cover_image_fetch.h"
#include "core/editor/blocks/note_header_block.h"
#include "support/test_support.h"
#include "widgets/rich_editor/ui_events.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace zn;

namespace {

// A one-route HTTP server on 127.0.0.1: every request gets `respond` called with its socket.
class CoverTestServer : public QObject {
public:
    std::function<void(QTcpSocket*)> respond;

    CoverTestServer()
    {
        _server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = _server.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    if (!s->property("answered").toBool() && s->readAll().contains("\r\n\r\n")) {
                        s->setProperty("answered", true);
                        respond(s);
                    }
                });
            }
        });
    }
    QUrl url(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(_server.serverPort()).arg(path));
    }

private:
    QTcpServer _server;
};

QByteArray coverFetchPng()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
    return bytes;
}

void coverServerAnswer(QTcpSocket* s, const QByteArray& type, const QByteArray& body, bool withLength = true)
{
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nConnection: close\r\n";
    if (withLength)
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    s->write(head + "\r\n" + body);
    s->flush();
    s->disconnectFromHost();
}

TEST(CoverImageFetch, KeepsOnlyImagesWithinTheLimits)
{
    CoverTestServer server;
    const QByteArray png = coverFetchPng();
    struct Case {
        const char* name;
        std::function<void(QTcpSocket*)> respond;
        CoverFetchResult::Status expected;
    };
    const std::vector<Case> cases = {
        {"image", [&](QTcpSocket* s) { coverServerAnswer(s, "image/png", png); }, CoverFetchResult::Status::ok},
        // Served as an image, yet no image: refused.
        {"html as png", [](QTcpSocket* s) { coverServerAnswer(s, "image/png", "<html><script>x()</script></html>"); },
         CoverFetchResult::Status::notImage},
        // A declared length over the cap is refused before the body comes.
        {"declared too large", [](QTcpSocket* s) {
             s->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 999999999\r\n\r\n");
             s->flush();
         },
         CoverFetchResult::Status::tooLarge},
        // A body without a length that grows past the cap is cut.
        {"streamed too large", [](QTcpSocket* s) { coverServerAnswer(s, "image/png", QByteArray(300 * 1024, 'x'), false); },
         CoverFetchResult::Status::tooLarge},
        // A server that never answers runs into the time limit.
        {"stall", [](QTcpSocket*) {}, CoverFetchResult::Status::timedOut},
    };
    CoverFetchLimits limits;
    limits.totalMs = 1500;
    limits.maxBytes = 200 * 1024;
    for (const Case& c : cases) {
        server.respond = c.respond;
        QElapsedTimer t;
        t.start();
        const CoverFetchResult r = test::runTask(fetchCoverImage(server.url(QStringLiteral("/c.png")), limits));
        EXPECT_EQ(int(r.status), int(c.expected)) << c.name << " " << r.error.toStdString();
        EXPECT_LT(t.elapsed(), 10000) << c.name;
        if (c.expected == CoverFetchResult::Status::ok)
            EXPECT_EQ(r.bytes, png);
        else
            EXPECT_TRUE(r.bytes.isEmpty()) << c.name;
    }
}

TEST(CoverImageFetch, FetchesOnlyOverHttpAndHttps)
{
    for (const char* url : {"file:///etc/passwd", "ftp://example.com/a.png", "javascript:alert(1)", "data:image/png;base64,AA"}) {
        const CoverFetchResult r = test::runTask(fetchCoverImage(QUrl(QString::fromLatin1(url))));
        EXPECT_EQ(int(r.status), int(CoverFetchResult::Status::refusedScheme)) << url;
    }
    EXPECT_TRUE(isCoverImageUrl(QStringLiteral("https://example.com/a/b.JPG?size=2")));
    EXPECT_FALSE(isCoverImageUrl(QStringLiteral("https://example.com/page")));
    EXPECT_FALSE(isCoverImageUrl(QStringLiteral("file:///tmp/a.png")));
    EXPECT_TRUE(isCoverImagePath(QStringLiteral("C:\\\\pics\\\\sky.webp")));
}

} // namespace
