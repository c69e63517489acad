/*
 * Checks that a double, each of a vector's three components or every element of a matrix is
 * finite, and writes the error line that AcceptFinite logs when a value is refused.
 */
#include "src/data/FiniteValue.h"

#include "src/data/Logging/TidewellLogger.h"

#include <algorithm>
#include <cmath>

namespace quanvel {

bool IsFinite(double value)
{
    return std::isfinite(value);
}

bool IsFinite(const math::Vec3& value)
{
    return std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z);
}

bool IsFinite(const math::Matrix4T& value)
{
    const auto& e = value.elements();
    // all_of is true for an empty range, so a matrix without elements counts as finite.
    return std::all_of(e.begin(), e.end(), [](double v) { return std::isfinite(v); });
}

void LogNonFinite(const char* what, const std::string& owner)
{
    TidewellLogger::instance().log(
        LogLevel::Error,
        QStringLiteral("Refused non-finite %1 of %2").arg(QLatin1String(what), QString::fromStdString(owner)));
}

} // namespace quanvel
