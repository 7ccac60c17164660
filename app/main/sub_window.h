#pragma once
#include "config/launch_args.h"

#include <QWidget>

namespace zn {

// A top-level window started from `multi_window <id> <json>`: a note's editor window,
// the user guide or a slides window. Lives in the same process as the main window.
class SubWindow : public QWidget {
    Q_OBJECT
public:
    explicit SubWindow(const LaunchPlan& plan, QWidget* parent = nullptr);
    const LaunchPlan& plan() const { return _plan; }

private:
    LaunchPlan _plan;
};

} // namespace zn
