#pragma once

class QWidget;

namespace zn {

// The window-wide switch for backdrop blur. A widget that sets it governs every frosted
// surface below it; with no setting above, blur is available. Switching it repaints the
// frosted surfaces below so they fall back to (or leave) their opaque tint at once.
class BackdropAvailabilityScope {
public:
    static void setAvailable(QWidget* scopeRoot, bool available);
    static bool of(const QWidget* widget);
};

} // namespace zn
