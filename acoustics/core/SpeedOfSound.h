#pragma once

namespace quanvel::acoustics
{

// Speed of sound in m/s in air of the given temperature (degrees Celsius) and
// relative humidity (percent). Humid air uses the molar fraction of water vapour
// from a saturation pressure table; 0 % gives the dry-air formula exactly. An
// impossible state answers 0 or NaN, which callers replace by a fallback.
double speedOfSound(double celsius, double humidityPercent);

} // namespace quanvel::acoustics
