#include "src/data/Scene/RequiredProperty.h"

#include "src/data/Logging/TidewellLogger.h"

namespace quanvel {

void logUnreadableProperty(const std::string& key)
{
    TidewellLogger::instance().log(LogLevel::Error,
                                   QStringLiteral("Unable to read property %1").arg(QString::fromStdString(key)));
}

} // namespace quanvel
