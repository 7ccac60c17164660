#pragma once
#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>

#include <memory>

namespace zn {

class EncryptedRepo;
class HomeVaultFlow;

// Keeps the wiki-link index of the open vault current: rebuilt once the vault's notes are
// listed and again a moment after the listed notes change (the reads decrypt off the UI
// thread; answers never read anything); emptied when the vault closes or another opens.
class HomeKnowledgeWiring : public QObject {
    Q_OBJECT
public:
    static constexpr int kKnowledgeRebuildDelayMs = 1500;

    explicit HomeKnowledgeWiring(HomeVaultFlow* flow);
    ~HomeKnowledgeWiring() override;

private:
    void onNotesChanged();
    void forget();
    QCoro::Task<void> rebuild();

    HomeVaultFlow* _flow;
    EncryptedRepo* _repo = nullptr;
    QTimer _debounce;
    // The listed notes and their change times the index was last built from.
    QByteArray _builtFrom;
    bool _running = false;
    bool _again = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace zn
