#pragma once

#include "src/data/Field/FieldManager.h"

namespace quanvel::test {

// The two sides of the field manager's all-or-nothing claims.
inline constexpr int Ui = field::FieldManager::UiSide;
inline constexpr int Audio = field::FieldManager::AudioSide;

} // namespace quanvel::test
