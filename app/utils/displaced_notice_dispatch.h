#pragma once
#include <QMap>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace zn {

// Routing of the notices by which sync tells that the user's version of a note was
// kept as a copy: to the open editor of that note, or into one summary toast.
struct DisplacedNoticeSplit {
    QMap<QString, QString> routed; // target → notice text
    int unrouted = 0;
};

// notices: note key → notice text, in order. resolver: note key → target (none when the
// note is not listed). accept: whether the target can show the notice itself.
DisplacedNoticeSplit splitDisplacedNotices(const std::vector<std::pair<QString, QString>>& notices,
                                           const std::function<bool(const QString&)>& accept,
                                           const std::function<std::optional<QString>(const QString&)>& resolver);

struct DisplacedToast {
    QString text;
    QString actionLabel;
};
// The summary toast for `count` notices, in the current language; none below 1.
std::optional<DisplacedToast> displacedAggregateToast(int count);

// Shows the summary toast through `show` (text, action label, action). The action runs
// `viewAction` after the toast is dismissed by the presenter. Nothing for a count below 1.
using ToastPresenter = std::function<void(const QString& text, const QString& actionLabel, std::function<void()> action)>;
void emitDisplacedAggregateToast(int count, const std::function<void()>& viewAction, const ToastPresenter& show);

} // namespace zn
