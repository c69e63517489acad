/*
 * Collectors form a stack per thread, linked through outer_: the constructor pushes and the
 * destructor pops, so they must end in reverse order of creation, as scoped locals do. record
 * copies each error-level text into every collector on the calling thread's stack.
 */
#include "src/data/Logging/FailureReasons.h"

#include "src/data/Logging/LogLevel.h"

namespace quanvel {

namespace {
thread_local FailureReasons* innermost = nullptr;
} // namespace

FailureReasons::FailureReasons() : outer_(innermost)
{
    innermost = this;
}

FailureReasons::~FailureReasons()
{
    innermost = outer_;
}

void FailureReasons::record(int level, const QString& text)
{
    if (level < LogLevel::Error)
        return;
    for (FailureReasons* reasons = innermost; reasons != nullptr; reasons = reasons->outer_)
        reasons->texts_.append(text);
}

void FailureReasons::record(int level, const char* text)
{
    if (level >= LogLevel::Error && innermost != nullptr && text != nullptr)
        record(level, QString::fromUtf8(text));
}

} // namespace quanvel
