#include "utils/displaced_notice_dispatch.h"

#include "l10n/s.h"

namespace zn {

DisplacedNoticeSplit splitDisplacedNotices(const std::vector<std::pair<QString, QString>>& notices,
                                           const std::function<bool(const QString&)>& accept,
                                           const std::function<std::optional<QString>(const QString&)>& resolver)
{
    DisplacedNoticeSplit out;
    for (const auto& [key, text] : notices) {
        if (text.isEmpty())
            continue;
        const std::optional<QString> target = resolver(key);
        if (target && !target->isEmpty() && accept(*target))
            out.routed.insert(*target, text);
        else
            ++out.unrouted;
    }
    return out;
}

std::optional<DisplacedToast> displacedAggregateToast(int count)
{
    if (count < 1)
        return std::nullopt;
    return DisplacedToast{
        QString::number(count)
            + S::tr(QStringLiteral(" notes now hold another device's version; yours were saved as copies"),
                    QStringLiteral(" 篇笔记已换成其他设备的版本，你的版本已存为副本")),
        S::tr(QStringLiteral("View copies"), QStringLiteral("查看副本"))};
}

void emitDisplacedAggregateToast(int count, const std::function<void()>& viewAction, const ToastPresenter& show)
{
    const auto toast = displacedAggregateToast(count);
    if (!toast || !show)
        return;
    show(toast->text, toast->actionLabel, viewAction);
}

} // namespace zn
