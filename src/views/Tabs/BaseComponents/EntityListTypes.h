#pragma once

#include <cstdint>

namespace quanvel {

// The identifier of a listed item: the unique identifier of its scene node,
// which is also that of its entity-list row. All bits set means none.
using Id = std::uint64_t;
constexpr Id kNoId = ~Id(0);

// What a value handed from the entity list to an adapter holds.
enum PropertyValueKind : int { Bool = 0, Color = 1, Double = 2, Int = 3, Text = 4 };

} // namespace quanvel
