#include "core/credential_store.h"

#include "core/in_memory_credential_store.h"

#include <QMutex>

namespace zn {
namespace {
QMutex g_mutex;
std::shared_ptr<CredentialStore> g_store;
} // namespace

// The Secret Service implementation replaces this default when it is installed at start-up.
CredentialStore& CredentialStore::instance()
{
    QMutexLocker lock(&g_mutex);
    if (!g_store)
        g_store = std::make_shared<InMemoryCredentialStore>();
    return *g_store;
}

void CredentialStore::setInstance(std::shared_ptr<CredentialStore> store)
{
    QMutexLocker lock(&g_mutex);
    g_store = std::move(store);
}

} // namespace zn
