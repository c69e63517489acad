#pragma once

#include <QJsonObject>

namespace quanvel::view {
class Entity;
}

namespace quanvel {

// What a GUI test can know of a drawn entity: identity, flags, its OpenGL
// vertices in local and world coordinates with their colours, its position
// and heading, and a surface's listener height.
QJsonObject entityToJson(const view::Entity& entity);

} // namespace quanvel
