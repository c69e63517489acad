/*
 * Turns a failed inversion, which math::Inverse reports by throwing, into an empty result.
 */
#include "src/views/Render/HitTestInverse.h"

#include "src/data/Logging/TidewellLogger.h"

#include <stdexcept>

namespace quanvel::view {

std::optional<math::Mat4> InverseForHitTest(const math::Mat4& transform, const std::string& entityName,
                                            bool& reported)
{
    try {
        return math::Inverse(transform);
    } catch (const std::exception& e) {
        // The flag stays set after the first failure, so later mouse moves over the same entity
        // log nothing.
        if (!reported) {
            reported = true;
            TidewellLogger::instance().log(
                LogLevel::Error,
                QStringLiteral("Entity %1 cannot be picked: %2").arg(QString::fromStdString(entityName), e.what()));
        }
        return std::nullopt;
    }
}

} // namespace quanvel::view
