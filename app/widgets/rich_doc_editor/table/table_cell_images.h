#pragma once
#include <QCoro/QCoroTask>
#include <QHash>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>

namespace zn {

// The pictures of a table's cells, loaded once per resource id through the editor's
// resolver and kept while the grid lives. `changed` runs when a load finishes, so the
// grid can repaint. UI thread only.
class TableCellImages {
public:
    using Resolve = std::function<QCoro::Task<QByteArray>(QString resourceId)>;
    enum class State { loading, failed, shown };

    TableCellImages(Resolve resolve, std::function<void()> changed);
    ~TableCellImages();
    TableCellImages(const TableCellImages&) = delete;
    TableCellImages& operator=(const TableCellImages&) = delete;

    // The state of an image; the first ask starts its load. `image` is set once shown.
    State state(const QString& resourceId, QImage* image = nullptr);

private:
    struct Entry {
        State state = State::loading;
        QImage image;
    };
    static QCoro::Task<void> load(std::shared_ptr<TableCellImages*> self, QString resourceId);

    Resolve _resolve;
    std::function<void()> _changed;
    QHash<QString, Entry> _entries;
    std::shared_ptr<TableCellImages*> _self;
};

} // namespace zn
