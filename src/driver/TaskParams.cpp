#include "driver/TaskParams.h"

namespace {

constexpr double kMinimumRest = 5.0; // s

} // namespace

double PeriodWithDither(const TaskParams& task)
{
    if (task.dither == 0)
        return task.basePeriod;
    const double exposure = task.exposure;
    const double rest = kMinimumRest > task.basePeriod - exposure ? kMinimumRest : task.basePeriod - exposure;
    const double move = task.ditherAngle / task.rate;
    // Written as a comparison so that a NaN quotient falls back to the rest.
    const double longer = move > rest ? move : rest;
    return exposure + 0.5 * rest + 0.25 * (rest + longer);
}
