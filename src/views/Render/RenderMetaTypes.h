#pragma once

// Types that travel through the views' signals and properties.
#include "src/math/BBoxT.h"
#include "src/math/Matrix4T.h"

#include <QMetaType>

#include <string>

Q_DECLARE_METATYPE(quanvel::math::Mat4)
Q_DECLARE_METATYPE(quanvel::math::BBox)
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(quanvel::math::Vec3)
