#include "widgets/rich_doc_editor/table/table_cell_images.h"

#include "utils/log_categories.h"

namespace zn {

TableCellImages::TableCellImages(Resolve resolve, std::function<void()> changed)
    : _resolve(std::move(resolve)), _changed(std::move(changed)), _self(std::make_shared<TableCellImages*>(this))
{
}

TableCellImages::~TableCellImages()
{
    *_self = nullptr;
}

TableCellImages::State TableCellImages::state(const QString& resourceId, QImage* image)
{
    const auto it = _entries.constFind(resourceId);
    if (it != _entries.constEnd()) {
        if (image && it->state == State::shown)
            *image = it->image;
        return it->state;
    }
    if (!_resolve) {
        _entries.insert(resourceId, Entry{State::failed, {}});
        return State::failed;
    }
    _entries.insert(resourceId, Entry{});
    auto task = load(_self, resourceId);
    Q_UNUSED(task);
    return _entries.value(resourceId).state;
}

QCoro::Task<void> TableCellImages::load(std::shared_ptr<TableCellImages*> self, QString resourceId)
{
    TableCellImages* images = *self;
    if (!images)
        co_return;
    auto read = images->_resolve(resourceId);
    const QByteArray bytes = co_await read;
    images = *self;
    if (!images)
        co_return; // the grid went away while the bytes were read
    Entry entry;
    entry.state = State::failed;
    if (!bytes.isEmpty() && entry.image.loadFromData(bytes))
        entry.state = State::shown;
    else
        qCInfo(lcEditor) << "[Table] cell image could not be shown:" << resourceId;
    images->_entries.insert(resourceId, entry);
    if (images->_changed)
        images->_changed();
}

} // namespace zn
