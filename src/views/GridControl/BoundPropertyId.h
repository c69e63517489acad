#pragma once

#include <QString>

#include <cstdint>

namespace quanvel {

// The identifier of a bound-property name. Every editable value of the panels,
// the entity list and the tool bars is named by one fixed vocabulary; the
// adapters dispatch on these names.
using BoundPropertyId = std::int32_t;

// One entry of the vocabulary. The table ends with { -1, nullptr }.
struct BoundPropertyEntry
{
    BoundPropertyId id;
    const char* name;
};

// The whole vocabulary in identifier order, 0 to 84 without gaps, then the end marker.
extern const BoundPropertyEntry kBoundPropertyTable[];
constexpr int kBoundPropertyCount = 85;

// The identifier of the exact (case-sensitive) name; -1 and an error line in
// the log when the vocabulary has no such name.
int boundPropertyIdFromName(const QString& name);

// The name of the identifier; the empty text and an error line in the log for
// an identifier outside the vocabulary.
QString boundPropertyName(int id);

} // namespace quanvel
