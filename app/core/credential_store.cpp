#include "core/credential_store.h"

#include "core/secret_service_credential_store.h"

#include <QMutex>

namespace zn {
namespace {
QMutex g_credentialMutex;
std::shared_ptr<CredentialStore> g_store;
} // namespace

// The running program keeps its secrets in the Secret Service; tests install their own store.
CredentialStore& CredentialStore::instance()
{
    QMutexLocker lock(&g_credentialMutex);
    if (!g_store)
        g_store = std::make_shared<SecretServiceCredentialStore>();
    return *g_store;
}

void CredentialStore::setInstance(std::shared_ptr<CredentialStore> store)
{
    QMutexLocker lock(&g_credentialMutex);
    g_store = std::move(store);
}

} // namespace zn
