#pragma once

#include <QString>

#include <memory>

namespace quanvel {

// Checks run right after an object is created or before a required text is
// used. A failed check writes one error line to the log, naming the check, and
// throws std::logic_error, so the operation that needed the object stops.
namespace ApiCheckerDetail {
// Logs "Exception <text> occurred @ 'src/Utility/ApiChecker::<check>() Line <line>'"
// and throws std::logic_error(text).
[[noreturn]] void Fail(const char* text, const char* check, int line);

constexpr const char* kMissingResource = "Expected resource not created or set properly";
constexpr const char* kEmptyText = "Expected string variable was empty";

// The line each form reports: it tells in the log which form failed.
constexpr int kPlainPointerLine = 45;
constexpr int kUniquePointerLine = 55;
constexpr int kSharedPointerLine = 65;
constexpr int kTextLine = 77;
} // namespace ApiCheckerDetail

template <typename T>
void CheckAlloc(const T* pointer)
{
    if (pointer == nullptr)
        ApiCheckerDetail::Fail(ApiCheckerDetail::kMissingResource, "CheckAlloc",
                               ApiCheckerDetail::kPlainPointerLine);
}

template <typename T, typename D>
void CheckAlloc(const std::unique_ptr<T, D>& pointer)
{
    if (!pointer)
        ApiCheckerDetail::Fail(ApiCheckerDetail::kMissingResource, "CheckAlloc",
                               ApiCheckerDetail::kUniquePointerLine);
}

template <typename T>
void CheckAlloc(const std::shared_ptr<T>& pointer)
{
    if (!pointer)
        ApiCheckerDetail::Fail(ApiCheckerDetail::kMissingResource, "CheckAlloc",
                               ApiCheckerDetail::kSharedPointerLine);
}

inline void CheckTextEmpty(const QString& text)
{
    if (text.isEmpty())
        ApiCheckerDetail::Fail(ApiCheckerDetail::kEmptyText, "CheckTextEmpty",
                               ApiCheckerDetail::kTextLine);
}

} // namespace quanvel
