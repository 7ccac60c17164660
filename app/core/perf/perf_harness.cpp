#include "core/perf/perf_harness.h"

namespace zn {

PerfHarness& PerfHarness::instance()
{
    static PerfHarness harness;
    return harness;
}

} // namespace zn
