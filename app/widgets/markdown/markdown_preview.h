#pragma once
#include "core/markdown/md_preview_html.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QImage>
#include <QTextBrowser>

#include <functional>
#include <optional>

namespace zn {

// The rendered view of a note's Markdown: standard Markdown plus math (typeset here),
// highlights, wiki links, foldable details and the note's attachment images. It loads
// nothing from the network or the file system: formulas are drawn here and images come
// only through imageLoader (the note's own attachments in the vault). Clicks on links are
// handed out, never opened here.
class MarkdownPreview : public QTextBrowser {
    Q_OBJECT
public:
    explicit MarkdownPreview(QWidget* parent = nullptr);

    // Renders the text; the find query marks its matches outside code.
    void setMarkdown(const QString& markdown, const QString& query = {});
    void setInk(const QColor& ink);
    void setFontPixelSize(qreal size);

    // The bytes of an attachment of the open note, by its id; nothing when it is missing.
    std::function<std::optional<QImage>(const QString& resourceId)> imageLoader;
    // The same, read asynchronously (the vault decrypts on a worker); the view shows the
    // picture once it arrived.
    std::function<QCoro::Task<std::optional<QByteArray>>(QString resourceId)> fetchImage;

    const MdPreviewDocument& rendered() const { return _doc; }
    // Opens or closes the index-th details block.
    void toggleDetails(int index);

Q_SIGNALS:
    void wikiLinkActivated(const QString& target);
    void linkActivated(const QString& href);

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    void render();
    void onAnchor(const QUrl& url);
    QCoro::Task<void> fetch(QString resourceId);
    QImage fitted(const QImage& image, double width) const;

    QString _markdown;
    QString _query;
    QSet<int> _expanded;
    MdPreviewDocument _doc;
    QColor _ink = Qt::black;
    qreal _fontPx = 16;
    QHash<QString, QImage> _images; // fetched pictures by resource id (null: unreadable)
};

} // namespace zn
