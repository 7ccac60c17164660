#pragma once
#include "widgets/library/tag_panel.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <memory>

namespace zn {

class EncryptedRepo;
class HomeVaultFlow;
class TagServiceV2;

// The tags of the open vault in the main window: one tag service per vault, loaded when the
// vault's notes are listed and retired when another vault comes in (its writes in flight
// finish first); the library's tag views; renames, merges and deletions of tags carried into
// the notes through the vault index, then the list shown again; the hierarchy inferred
// after every listing.
class HomeTagsWiring : public QObject {
    Q_OBJECT
public:
    explicit HomeTagsWiring(HomeVaultFlow* flow);
    ~HomeTagsWiring() override;

    TagServiceV2* service() const { return _service.get(); }
    TagPanel* panel() const { return _panel; }

Q_SIGNALS:
    // The service of a newly opened vault has read its files.
    void serviceReady();

private:
    void onNotesChanged();
    QCoro::Task<void> openFor(EncryptedRepo* repo);
    void retire();
    void feedNotes();

    HomeVaultFlow* _flow;
    QPointer<TagPanel> _panel;
    std::unique_ptr<TagServiceV2> _service;
    EncryptedRepo* _repo = nullptr;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace zn
