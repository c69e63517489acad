#pragma once

// Levels handed to an SPL map as the map adapter hands them: on the colour-map
// image of the range, made from the colour function (none for an empty
// function or range, which the map then ignores).
#include "src/views/Render/FieldEntity.h"

#include <QColor>
#include <QImage>

#include <functional>
#include <vector>

namespace quanvel::test {

inline void handLevels(view::FieldEntity& map, const std::vector<double>& levels, double min, double max,
                       const std::function<QColor(double)>& colours)
{
    map.SetSplValuesWithColorMap(levels, min, max,
                                 colours && min < max ? view::FieldEntity::ColorMapImage(min, max, colours) : QImage());
}

} // namespace quanvel::test
