#include "main/home_knowledge_wiring.h"

#include "main/home_vault_flow.h"
#include "models/note_entry.h"
#include "services/library/note_list_model.h"
#include "services/links/knowledge_service.h"
#include "services/session/vault_session.h"
#include "services/vault/encrypted_repo.h"
#include "widgets/library/library_sidebar.h"

#include <QCryptographicHash>
#include <QPointer>

#include <stdexcept>

namespace zn {

namespace {

using ojson = nlohmann::ordered_json;

// Reads only while the repository is still the open vault's; otherwise the note gives no links.
void requireOpenRepo(const QPointer<VaultSession>& session, EncryptedRepo* repo)
{
    if (!session || session->repo() != repo)
        throw std::runtime_error("the vault is no longer open");
}

QCoro::Task<bool> knowledgeHasNotePassword(QPointer<VaultSession> session, EncryptedRepo* repo, QString id)
{
    requireOpenRepo(session, repo);
    auto ask = repo->hasNotePassword(std::move(id));
    co_return co_await ask;
}

QCoro::Task<std::optional<ojson>> knowledgeReadPrimary(QPointer<VaultSession> session, EncryptedRepo* repo, QString id,
                                                       std::optional<QString> np)
{
    requireOpenRepo(session, repo);
    auto read = repo->readPrimaryJson(std::move(id), std::move(np));
    co_return co_await read;
}

QCoro::Task<QString> knowledgeReadPlain(QPointer<VaultSession> session, EncryptedRepo* repo, QString id,
                                        std::optional<QString> np)
{
    requireOpenRepo(session, repo);
    auto read = repo->readPlain(std::move(id), std::move(np));
    co_return co_await read;
}

QByteArray listedNotesDigest(const std::vector<NoteEntry>& notes)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const NoteEntry& n : notes) {
        hash.addData(n.id().toUtf8());
        hash.addData(QByteArray::number(n.updated().toMSecsSinceEpoch()));
        hash.addData(n.title().toUtf8());
    }
    return hash.result();
}

} // namespace

HomeKnowledgeWiring::HomeKnowledgeWiring(HomeVaultFlow* flow) : QObject(flow), _flow(flow)
{
    _debounce.setSingleShot(true);
    connect(&_debounce, &QTimer::timeout, this, [this] { rebuild(); });
    connect(flow, &HomeVaultFlow::noteListChanged, this, &HomeKnowledgeWiring::onNotesChanged);
    if (VaultSession* session = flow->session())
        connect(session, &VaultSession::vaultClosed, this, &HomeKnowledgeWiring::forget);
}

void HomeKnowledgeWiring::forget()
{
    _repo = nullptr;
    _builtFrom.clear();
    _debounce.stop();
    KnowledgeService::instance().clear();
}

HomeKnowledgeWiring::~HomeKnowledgeWiring()
{
    *_alive = false;
    KnowledgeService::instance().clear();
}

void HomeKnowledgeWiring::onNotesChanged()
{
    EncryptedRepo* repo = _flow->session() ? _flow->session()->repo() : nullptr;
    if (repo != _repo) {
        // Nothing of the last vault stays readable once another one (or none) is shown.
        forget();
        _repo = repo;
    }
    if (!repo)
        return;
    if (listedNotesDigest(_flow->noteList()->notes()) == _builtFrom)
        return;
    // The first listing of a vault builds at once; later changes wait for a quiet moment.
    _debounce.start(_builtFrom.isEmpty() ? 0 : kKnowledgeRebuildDelayMs);
}

QCoro::Task<void> HomeKnowledgeWiring::rebuild()
{
    if (_running) {
        _again = true;
        co_return;
    }
    EncryptedRepo* repo = _repo;
    if (!repo)
        co_return;
    const std::shared_ptr<bool> alive = _alive;
    std::vector<NoteEntry> notes = _flow->noteList()->notes();
    _builtFrom = listedNotesDigest(notes);
    _running = true;
    QPointer<VaultSession> session = _flow->session();
    KnowledgeNoteSource source;
    source.hasNotePassword = [session, repo](QString id) { return knowledgeHasNotePassword(session, repo, std::move(id)); };
    source.readPrimaryJson = [session, repo](QString id, std::optional<QString> np) {
        return knowledgeReadPrimary(session, repo, std::move(id), std::move(np));
    };
    source.readPlain = [session, repo](QString id, std::optional<QString> np) {
        return knowledgeReadPlain(session, repo, std::move(id), std::move(np));
    };
    auto build = KnowledgeService::instance().rebuildIndex(std::move(source), {}, std::move(notes));
    co_await build;
    if (!*alive)
        co_return;
    _running = false;
    if (std::exchange(_again, false))
        onNotesChanged();
}

} // namespace zn
