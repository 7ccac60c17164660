#pragma once
#include "core/editor/completion/wiki_link_candidates.h"

#include <QObject>

#include <memory>

class QWidget;

namespace zn {

// Hands a window's wiki-link candidates to every editor inside it: installed once on the
// window, found by walking up from an editor at the moment of use.
class WikiCandidatesHolder : public QObject {
public:
    static void install(QWidget* window, std::shared_ptr<WikiLinkCandidates> candidates);
    // The candidates of the nearest window above widget that has some; none otherwise.
    static std::shared_ptr<WikiLinkCandidates> find(const QWidget* widget);

private:
    WikiCandidatesHolder(QWidget* window, std::shared_ptr<WikiLinkCandidates> candidates);
    std::shared_ptr<WikiLinkCandidates> _candidates;
};

} // namespace zn
