#pragma once

#include <QJsonObject>

namespace quanvel {

class SplAdapter;

// The SPL maps as a GUI test reads them: per map its kind, where it is shown,
// its name and, once computed, every point with its level on the project's
// band selection. Safe while the map pipeline's threads replace results.
QJsonObject splMapToJson(const SplAdapter& adapter);

} // namespace quanvel
