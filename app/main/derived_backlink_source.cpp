#include "main/derived_backlink_source.h"

#include "services/derived/derived_service.h"
#include "services/links/knowledge_service.h"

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

DerivedBacklinkSource::DerivedBacklinkSource(QObject* parent) : BacklinkSource(parent)
{
    connect(&KnowledgeService::instance(), &KnowledgeService::changed, this, &BacklinkSource::changed);
}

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
    const QSet<QString> ids = KnowledgeService::instance().getBacklinksFor(title);
    QStringList out(ids.cbegin(), ids.cend());
    out.sort(); // a steady order for the panels
    return out;
}

int DerivedBacklinkSource::inDegree(const QString& noteId) const
{
    return isInitialized() ? _service->getInDegree(noteId) : 0;
}

} // namespace zn
