/*
 * Builds each fixed band table once as a function-local static and hands it out by reference. Any
 * resolution other than 3 gets the one shared empty table. The step table is derived from the
 * phase-weight table rather than listed.
 */
#include "acoustics/core/BandTables.h"

#include <initializer_list>

namespace quanvel::acoustics
{

namespace
{
const ValueArray& emptyTable()
{
    static const ValueArray empty;
    return empty;
}

// Copies the listed values in order into a table of the same length.
ValueArray tableOf(std::initializer_list<double> values)
{
    ValueArray table(values.size());
    std::size_t i = 0;
    for (double v : values)
        table[i++] = v;
    return table;
}
} // namespace

const ValueArray& getBandFrequencies(int resolution)
{
    static const ValueArray centres =
        tableOf({31.5,  40.0,   50.0,   63.0,   80.0,   100.0,  125.0,  160.0,   200.0,   250.0,
                 315.0, 400.0,  500.0,  630.0,  800.0,  1000.0, 1250.0, 1600.0,  2000.0,  2500.0,
                 3150.0, 4000.0, 5000.0, 6300.0, 8000.0, 10000.0, 12500.0, 16000.0});
    return resolution == 3 ? centres : emptyTable();
}

const ValueArray& getPhaseWeights(int resolution)
{
    static const ValueArray weights =
        tableOf({0.0,         0.2084137382, 0.2761165418, 0.3497476196, 0.4417864669, 0.5522330836, 0.6994952393,
                 0.8835729338, 1.104466167, 1.398990479,  1.767145868,  2.227340104,  2.816388727,  3.552699505,
                 4.473087977,  5.632777453, 7.105399009,  8.946175955,  11.26555491,  14.21079802,  17.89235191,
                 22.53110981,  28.40318827, 35.78470382,  45.08062739,  56.80637654,  71.56940764,  90.16125479});
    return resolution == 3 ? weights : emptyTable();
}

const ValueArray& getPhaseWeightSteps(int resolution)
{
    // Built from getPhaseWeights(3) directly, so the steps exist whatever resolution the first
    // caller passes.
    static const ValueArray steps = [] {
        const ValueArray& c = getPhaseWeights(3);
        ValueArray s(c.getCount());
        for (std::size_t j = 0; j + 1 < c.getCount(); ++j)
            s[j] = c[j] - c[j + 1];
        s[c.getCount() - 1] = -60.59837704463437;
        return s;
    }();
    return resolution == 3 ? steps : emptyTable();
}

} // namespace quanvel::acoustics
