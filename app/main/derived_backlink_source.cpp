#include "main/derived_backlink_source.h"

#include "services/derived/derived_service.h"

namespace zn {

namespace {

QList<BacklinkRef> refsOf(const std::vector<BacklinkIndexEntry>& entries)
{
    QList<BacklinkRef> out;
    out.reserve(qsizetype(entries.size()));
    for (const BacklinkIndexEntry& e : entries)
        out.append(BacklinkRef{e.noteId, e.targetNoteId, e.targetBlockId, e.context.value_or(QString())});
    return out;
}

} // namespace

void DerivedBacklinkSource::setService(DerivedService* service)
{
    if (_service == service)
        return;
    disconnect(_updates);
    _service = service;
    if (service)
        _updates = connect(service, &DerivedService::updated, this, &BacklinkSource::changed);
    Q_EMIT changed();
}

DerivedService* DerivedBacklinkSource::service() const { return _service; }

bool DerivedBacklinkSource::isInitialized() const { return _service && _service->isInitialized(); }

QList<BacklinkRef> DerivedBacklinkSource::backlinksTo(const QString& noteId) const
{
    return isInitialized() ? refsOf(_service->getBacklinksTo(noteId)) : QList<BacklinkRef>{};
}

QList<BacklinkRef> DerivedBacklinkSource::outgoingLinksFrom(const QString& noteId) const
{
    return isInitialized() ? refsOf(_service->getOutgoingLinksFrom(noteId)) : QList<BacklinkRef>{};
}

QStringList DerivedBacklinkSource::backlinksForTitle(const QString& title) const
{
    Q_UNUSED(title);
    return {};
}

int DerivedBacklinkSource::inDegree(const QString& noteId) const
{
    return isInitialized() ? _service->getInDegree(noteId) : 0;
}

} // namespace zn
