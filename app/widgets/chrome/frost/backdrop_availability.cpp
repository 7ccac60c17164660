#include "widgets/chrome/frost/backdrop_availability.h"

#include "widgets/chrome/frost/frosted_panel.h"

#include <QVariant>
#include <QWidget>

namespace zn {
namespace {
constexpr const char* kProperty = "znBackdropAvailable";
}

void BackdropAvailabilityScope::setAvailable(QWidget* scopeRoot, bool available)
{
    if (!scopeRoot)
        return;
    const QVariant old = scopeRoot->property(kProperty);
    if (old.isValid() && old.toBool() == available)
        return; // dependants hear only of real changes
    scopeRoot->setProperty(kProperty, available);
    for (auto* panel : scopeRoot->findChildren<FrostedPanel*>())
        panel->backdropAvailabilityChanged();
}

bool BackdropAvailabilityScope::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kProperty);
        if (v.isValid())
            return v.toBool();
    }
    return true;
}

} // namespace zn
