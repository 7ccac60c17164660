#include "core/refs/ref_service.h"

namespace zn {

RefService& RefService::instance()
{
    static RefService service;
    return service;
}

void RefService::init(NoteLookup, PrimaryJsonReader, BodyInMemory) {}

QHash<QString, ResolvedRef> RefService::resolvedRefs(const QString&) const { return {}; }

std::vector<BacklinkEntry> RefService::backlinks(const QString&) const { return {}; }

} // namespace zn
