#pragma once

#include "src/data/UiTypes.h"

#include <QString>

namespace quanvel {

// The application-wide style sheet that gives every standard widget its look:
// the Day variant exactly when theme is Day, the Night variant otherwise.
QString applicationStyleSheet(UiTypes::UiTheme theme);

} // namespace quanvel
