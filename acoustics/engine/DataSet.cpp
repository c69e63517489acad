/*
 * Stamps each data set with steady-clock milliseconds at construction.
 */
#include "acoustics/engine/DataSet.h"

#include "src/math/SteadyClock.h"

namespace quanvel::acoustics
{

DataSet::DataSet() { SteadyClockMs(creationTime_); }

} // namespace quanvel::acoustics
