#pragma once
#include <QString>

#include <optional>

namespace zn {

struct TimingRecord {
    QString name;
    int count = 0;
    qint64 totalMicros = 0;
};

// The hook costly steps call around their work. Measuring is switched off: begin and end
// take no time and nothing is ever recorded.
class PerfHarness {
public:
    static PerfHarness& instance();

    void begin(const QString&) {}
    void end(const QString&) {}
    std::optional<TimingRecord> record(const QString&) const { return std::nullopt; }
};

} // namespace zn
