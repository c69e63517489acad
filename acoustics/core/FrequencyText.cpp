/*
 * Turns frequencies into display text. formatFrequency switches to kHz from 1000 Hz on, and
 * decimalsFor picks 0, 1 or 2 decimals from the shown value. formatFrequencyLabels formats each
 * value, or joins a pair into one range label.
 */
#include "acoustics/core/FrequencyText.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

namespace quanvel::acoustics
{

namespace
{
int decimalsFor(double shown)
{
    const double fraction = shown - std::floor(shown);
    if (fraction == 0.0)
        return 0;
    // The fraction is rounded to thousandths, and one decimal suffices when that count is a
    // multiple of 100. For example, 31.5 gives 500, so one decimal is shown; 1.25 gives 250 and
    // 8.02 gives 20, so both show two.
    const double thousandths = std::floor(fraction * 1000.0 + 0.5);
    return std::fmod(thousandths, 100.0) == 0.0 ? 1 : 2;
}
} // namespace

std::string formatFrequency(double frequency, bool withUnit)
{
    // Zero, negative values, NaN and infinities all give an empty string.
    if (!(frequency > 0.0) || !std::isfinite(frequency))
        return {};

    const bool kilo = frequency >= 1000.0;
    const double shown = kilo ? frequency / 1000.0 : frequency;

    // The classic locale keeps the decimal point whatever the process locale is.
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::fixed << std::setprecision(decimalsFor(shown)) << shown;
    if (withUnit)
        text << (kilo ? " kHz" : " Hz");
    return text.str();
}

std::vector<std::string> formatFrequencyLabels(const std::vector<double>& frequencies, bool withUnit,
                                               bool range)
{
    // A range label needs exactly two values; any other count falls through to one label per
    // value.
    if (range && frequencies.size() == 2)
        return {formatFrequency(frequencies[0], withUnit) + " - " + formatFrequency(frequencies[1], withUnit)};

    std::vector<std::string> labels;
    labels.reserve(frequencies.size());
    for (double f : frequencies)
        labels.push_back(formatFrequency(f, withUnit));
    return labels;
}

} // namespace quanvel::acoustics
