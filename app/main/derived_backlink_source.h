#pragma once
#include "core/outline/backlink_source.h"

#include <QMetaObject>
#include <QPointer>

namespace zn {

class DerivedService;

// The link panels' view of the open vault's derived index. Follows the service it is
// given (none while no vault is open, when it answers "not initialised") and reports
// every index update as changed(). UI thread only.
class DerivedBacklinkSource : public BacklinkSource {
    Q_OBJECT
public:
    // Also reports changes of the wiki-link index.
    explicit DerivedBacklinkSource(QObject* parent = nullptr);

    void setService(DerivedService* service);
    DerivedService* service() const;

    bool isInitialized() const override;
    QList<BacklinkRef> backlinksTo(const QString& noteId) const override;
    QList<BacklinkRef> outgoingLinksFrom(const QString& noteId) const override;
    // The notes whose wiki links name the title, from the vault's wiki-link index.
    QStringList backlinksForTitle(const QString& title) const override;
    int inDegree(const QString& noteId) const override;

private:
    QPointer<DerivedService> _service;
    QMetaObject::Connection _updates;
};

} // namespace zn
