#pragma once
#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace zn {

class DocumentView;

// Loads the pictures of a note's image blocks through the editor host, for one view.
// A load tries up to four times (again after 120, 300 and 600 ms) while the host answers
// nothing or fails, then reports the failure; retry() starts a new cycle. Decoded pictures
// are kept for the 32 addresses used last, and the last height shown for 64 addresses (the
// placeholder keeps the page from jumping). When a picture arrives the blocks showing it
// are laid out again. UI thread only.
class ImageBlockLoader {
public:
    using Resolve = std::function<QCoro::Task<QByteArray>(QString url)>;
    enum class State { unsupported, loading, failed, shown };
    struct Entry {
        State state = State::loading;
        QImage image;
        QByteArray bytes; // as stored, for copy and edits
    };
    static constexpr int kRetryDelaysMs[3] = {120, 300, 600};

    ImageBlockLoader(Resolve resolve, DocumentView* view);
    ~ImageBlockLoader();

    // Attachment addresses ("att://", "attachment://", "kx://asset/") load; others never.
    static bool isLoadableUrl(const QString& url);

    // The state of a URL for a block; starts its load on first ask.
    Entry entry(const QString& url, const QString& nodeId);
    void retry(const QString& url);
    std::optional<qreal> lastHeight(const QString& url) const;
    void rememberHeight(const QString& url, qreal height);
    // Drops what is known of a URL (its attachment was replaced).
    void forget(const QString& url);

private:
    static QCoro::Task<void> load(std::shared_ptr<ImageBlockLoader*> self, QString url);
    void finish(const QString& url, QByteArray bytes);

    Resolve _resolve;
    QPointer<DocumentView> _view;
    QHash<QString, Entry> _entries;
    QStringList _recent; // most recent last
    QHash<QString, QSet<QString>> _watchers; // url -> node ids
    QHash<QString, qreal> _heights;
    QStringList _heightOrder;
    std::shared_ptr<ImageBlockLoader*> _self;
};

} // namespace zn
