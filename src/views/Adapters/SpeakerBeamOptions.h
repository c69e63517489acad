#pragma once

#include <QString>

#include <map>

namespace quanvel::speaker_options {

// The choice texts of the array panel and the model numbers behind them:
// beam shape 0 "Steer / Spread", 1 "Flat Floor", 2 "Raked Floor" (steering
// algorithm = shape + 1), beam count 1 "Single", 2 "Dual (Dante)". Texts are
// compared exactly.
const std::map<int, QString>& BeamShapeTexts();
const std::map<QString, int>& BeamShapeNumbers();
const std::map<int, QString>& BeamCountTexts();
const std::map<QString, int>& BeamCounts();

} // namespace quanvel::speaker_options
