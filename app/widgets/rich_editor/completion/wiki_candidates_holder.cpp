#include "widgets/rich_editor/completion/wiki_candidates_holder.h"

#include <QWidget>

namespace zn {

namespace {
const char* const kWikiHolderName = "wikiLinkCandidates";
}

WikiCandidatesHolder::WikiCandidatesHolder(QWidget* window, std::shared_ptr<WikiLinkCandidates> candidates)
    : QObject(window), _candidates(std::move(candidates))
{
    setObjectName(QLatin1String(kWikiHolderName));
}

void WikiCandidatesHolder::install(QWidget* window, std::shared_ptr<WikiLinkCandidates> candidates)
{
    if (!window)
        return;
    for (QObject* child : window->children())
        if (auto* old = dynamic_cast<WikiCandidatesHolder*>(child)) {
            old->_candidates = std::move(candidates);
            return;
        }
    new WikiCandidatesHolder(window, std::move(candidates));
}

std::shared_ptr<WikiLinkCandidates> WikiCandidatesHolder::find(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        for (QObject* child : w->children())
            if (auto* holder = dynamic_cast<WikiCandidatesHolder*>(child); holder && holder->_candidates)
                return holder->_candidates;
    return nullptr;
}

} // namespace zn
