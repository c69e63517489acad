/*
 * Writes the error-level log lines that node readers emit when a required key is unreadable or
 * lies beyond the file coordinate limit.
 */
#include "src/data/Scene/RequiredProperty.h"

#include "src/data/Logging/TidewellLogger.h"
#include "src/data/Scene/VenueLimits.h"

namespace quanvel {

void logUnreadableProperty(const std::string& key)
{
    TidewellLogger::instance().log(LogLevel::Error,
                                   QStringLiteral("Unable to read property %1").arg(QString::fromStdString(key)));
}

void logPropertyOutsideVenue(const PropertyMap& map, const std::string& key)
{
    const auto found = map.find(key);
    // A key that is absent from the map gives empty text, so the message is still logged.
    const QString text = found == map.end() ? QString() : QString::fromStdString(found->second);
    const QString message = QStringLiteral("Unable to read property %1: %2 lies more than %3 m from the origin")
                                .arg(QString::fromStdString(key), text)
                                .arg(kFileCoordinateLimit);
    TidewellLogger::instance().log(LogLevel::Error, message);
}

} // namespace quanvel
