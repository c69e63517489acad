/*
 * Tests of the allocation and empty-text checks. Each failed check must throw std::logic_error
 * with a fixed message and leave exactly one error line in the log, naming the check and where it
 * failed. Passing checks, and checks made while logging is off, must write nothing. A LogCapture
 * opened for each case collects what is logged while it lives.
 */
#include "src/Utility/ApiChecker.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

using namespace quanvel;

namespace {

// Runs the check, expects std::logic_error with the text and returns its message.
std::string failureText(const std::function<void()>& check)
{
    // Any other exception type gives a marker text instead of escaping, so a wrong exception fails
    // the EXPECT_EQ comparison rather than ending the loop.
    try {
        check();
    } catch (const std::logic_error& e) {
        return e.what();
    } catch (...) {
        return "<other exception>";
    }
    return "<no exception>";
}

} // namespace

TEST(ApiCheckerTest, FailedChecksLogTheirFormAndThrow)
{
    const std::string missing = "Expected resource not created or set properly";
    struct Case { std::function<void()> check; std::string error; std::string logged; };
    // The expected logged texts quote each check's location as ApiChecker reports it, so they must
    // change whenever that reporting changes. Both empty forms of QString are expected at the same
    // location.
    const Case cases[] = {
        {[] { CheckAlloc(static_cast<int*>(nullptr)); }, missing,
         "Exception " + missing + " occurred @ 'src/Utility/ApiChecker::CheckAlloc() Line 45'"},
        {[] { CheckAlloc(std::unique_ptr<int>()); }, missing,
         "Exception " + missing + " occurred @ 'src/Utility/ApiChecker::CheckAlloc() Line 55'"},
        {[] { CheckAlloc(std::shared_ptr<int>()); }, missing,
         "Exception " + missing + " occurred @ 'src/Utility/ApiChecker::CheckAlloc() Line 65'"},
        {[] { CheckTextEmpty(QString()); }, "Expected string variable was empty",
         "Exception Expected string variable was empty occurred @ "
         "'src/Utility/ApiChecker::CheckTextEmpty() Line 77'"},
        {[] { CheckTextEmpty(QStringLiteral("")); }, "Expected string variable was empty",
         "Exception Expected string variable was empty occurred @ "
         "'src/Utility/ApiChecker::CheckTextEmpty() Line 77'"},
    };
    for (const Case& c : cases) {
        test::LogCapture log;
        EXPECT_EQ(failureText(c.check), c.error);
        EXPECT_EQ(log.texts(), std::vector<std::string>{c.logged});
        const std::vector<std::string> lines = log.lines();
        // Exactly one line is written per failure. The six characters from position 23 hold the
        // error level marker, which assumes a prefix of fixed width before it.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].substr(23, 6), " (E): ");
    }
}

TEST(ApiCheckerTest, PassingChecksLogNothing)
{
    test::LogCapture log(LogLevel::Debug);
    int value = 0;
    EXPECT_NO_THROW(CheckAlloc(&value));
    EXPECT_NO_THROW(CheckAlloc(std::make_unique<int>(1)));
    EXPECT_NO_THROW(CheckAlloc(std::make_shared<int>(1)));
    EXPECT_NO_THROW(CheckTextEmpty(QStringLiteral("  "))); // blanks are not empty
    EXPECT_NO_THROW(CheckTextEmpty(QStringLiteral("name")));
    EXPECT_TRUE(log.lines().empty());
}

TEST(ApiCheckerTest, LoggingOffStillThrows)
{
    // With logging off, the line is suppressed but the exception is still thrown.
    test::LogCapture log(LogLevel::Off);
    EXPECT_THROW(CheckAlloc(std::shared_ptr<double>()), std::logic_error);
    EXPECT_THROW(CheckTextEmpty(QString()), std::logic_error);
    EXPECT_TRUE(log.lines().empty());
}
