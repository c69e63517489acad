/*
 * Reports a failed ApiChecker check by logging the error and then throwing it.
 */
#include "src/Utility/ApiChecker.h"

#include "src/data/Logging/TidewellLogger.h"

#include <stdexcept>

namespace quanvel {
namespace ApiCheckerDetail {

void Fail(const char* text, const char* check, int line)
{
    // The same logic_error object is logged and then thrown, so the log entry and the caught
    // exception carry the same text.
    const std::logic_error error(text);
    TidewellLogger::instance().logException(error, "src/Utility/ApiChecker", check, line);
    throw error;
}

} // namespace ApiCheckerDetail
} // namespace quanvel
