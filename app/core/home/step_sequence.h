#pragma once
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace zn {

// A fixed order of named steps whose work is supplied later, slot by slot, by whoever owns
// it. Running walks the names in order and runs each filled slot; empty slots are skipped.
// A step that throws is logged and the later steps still run, so one failing service never
// leaves the rest of a start or stop undone. UI thread only.
class StepSequence {
public:
    explicit StepSequence(QStringList names);

    // Throws std::invalid_argument for a name not in the sequence. A second fill replaces.
    void fill(const QString& name, std::function<void()> step);
    bool isFilled(const QString& name) const;
    const QStringList& names() const { return _names; }
    // The names of the steps that ran, in order.
    QStringList run();

private:
    QStringList _names;
    std::vector<std::function<void()>> _steps;
};

// The home state's start, after-first-frame and stop orders.
const QStringList& homeStartStepNames();
const QStringList& homeAfterFirstFrameStepNames();
const QStringList& homeStopStepNames();

} // namespace zn
