// The theme and tool-bar-position broadcasters: who is called, in which order,
// with which value, and when.
#include "src/data/Settings/AppSettings.h"
#include "src/views/Adapters/AppThemeAdapter.h"
#include "src/views/Adapters/ToolbarPositionAdapter.h"
#include "src/views/Shell/ApplicationStyleSheet.h"
#include "testing/LogCapture.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quanvel {
namespace {

using Calls = std::vector<std::pair<std::string, int>>;

// Listens to both broadcasters and writes its name and the value into a shared log.
class Recorder : public IAppThemeListener, public IToolbarPositionListener
{
public:
    // Keeps only a pointer to the log, so the log must outlive the recorder. In the fixture, calls
    // is declared before the recorders for that reason.
    Recorder(std::string name, Calls* calls) : m_name(std::move(name)), m_calls(calls) {}

    void onThemeChanged(const UiTypes::UiTheme& theme) override
    {
        m_calls->emplace_back(m_name, theme);
        // Captures the application's style sheet at the moment of the call, so a test can tell
        // which sheet was set before listeners ran.
        sheetDuringCall = qApp->styleSheet();
    }
    void onToolbarPositionChanged(const UiTypes::ToolbarPosition& position) override
    {
        m_calls->emplace_back(m_name, position);
    }

    QString sheetDuringCall;

private:
    std::string m_name;
    Calls* m_calls;
};

// The settings object that both broadcasters' stored values are changed through.
UiSettings& ui()
{
    return *AppSettings::instance().GetUiSettings();
}

// One broadcaster seen through the same few operations.
struct Broadcaster
{
    const char* name;
    std::function<void(Recorder*)> add;
    std::function<void(Recorder*)> remove;
    std::function<void()> broadcast;
    std::function<void(int)> setStored; // through the settings, as the settings panels do
};

const Broadcaster kTheme{
    "Theme",
    [](Recorder* r) { AppThemeAdapter::instance().addListener(r); },
    [](Recorder* r) { AppThemeAdapter::instance().removeListener(r); },
    [] { AppThemeAdapter::instance().handleThemeChanged(); },
    [](int v) { ui().setTheme(static_cast<UiTypes::UiTheme>(v)); },
};

const Broadcaster kToolbar{
    "ToolbarPosition",
    [](Recorder* r) { ToolbarPositionAdapter::instance().addListener(r); },
    [](Recorder* r) { ToolbarPositionAdapter::instance().removeListener(r); },
    [] { ToolbarPositionAdapter::instance().handlePositionChanged(); },
    [](int v) { ui().setToolbarPosition(static_cast<UiTypes::ToolbarPosition>(v)); },
};

// Lets gtest print a parameter by its name.
void PrintTo(const Broadcaster& broadcaster, std::ostream* out)
{
    *out << broadcaster.name;
}

class Broadcasters : public ::testing::TestWithParam<Broadcaster>
{
protected:
    void SetUp() override
    {
        // The adapters are singletons that live across tests. Storing 0 before any listener is
        // added gives every test the same starting value without logging anything.
        AppThemeAdapter::instance().configure(qApp);
        // Makes sure the toolbar singleton exists before any setting changes in the test.
        ToolbarPositionAdapter::instance();
        GetParam().setStored(0);
    }
    // Listeners registered through here are taken out again however the test ends.
    void TearDown() override
    {
        // Removing a recorder that was never added has to be harmless; test 781 relies on this
        // too.
        for (Recorder* r : {&a, &b, &c, &d})
            GetParam().remove(r);
    }

    Calls broadcast()
    {
        // The log is cleared first, so the result holds only this broadcast's calls.
        calls.clear();
        GetParam().broadcast();
        return calls;
    }

    Calls calls;
    Recorder a{"a", &calls}, b{"b", &calls}, c{"c", &calls}, d{"d", &calls};
};

TEST_P(Broadcasters, RegistrationOrderWithoutNullsOrDuplicates)
{
    const Broadcaster& bc = GetParam();
    EXPECT_TRUE(broadcast().empty()) << "empty list";

    bc.add(&a);
    bc.add(&b);
    bc.add(&a); // again: still once, still first
    bc.add(nullptr);
    bc.add(&c);
    EXPECT_TRUE(calls.empty()) << "adding does not notify";
    // Every value is 0 because SetUp stored 0.
    EXPECT_EQ(broadcast(), (Calls{{"a", 0}, {"b", 0}, {"c", 0}}));

    bc.remove(&b);
    bc.remove(nullptr);
    bc.remove(&d); // never added
    EXPECT_EQ(broadcast(), (Calls{{"a", 0}, {"c", 0}}));

    bc.remove(&a);
    bc.add(&a); // back in, now last
    // A recorder that is removed and added again goes to the end of the order.
    EXPECT_EQ(broadcast(), (Calls{{"c", 0}, {"a", 0}}));

    bc.remove(&a);
    bc.remove(&c);
    EXPECT_TRUE(broadcast().empty());
}

TEST_P(Broadcasters, SettingChangeNotifiesOnceAndEqualValueNobody)
{
    const Broadcaster& bc = GetParam();
    bc.add(&a);
    bc.add(&b);

    calls.clear();
    // A change made through the settings reaches each listener once, in the order they were
    // registered.
    bc.setStored(1);
    EXPECT_EQ(calls, (Calls{{"a", 1}, {"b", 1}})) << "a real change";

    calls.clear();
    bc.setStored(1);
    EXPECT_TRUE(calls.empty()) << "the value it already has";

    // A direct broadcast notifies everyone even though the value did not change.
    EXPECT_EQ(broadcast(), (Calls{{"a", 1}, {"b", 1}})) << "a direct call runs in full";

    calls.clear();
    bc.setStored(0);
    EXPECT_EQ(calls, (Calls{{"a", 0}, {"b", 0}})) << "and back";
}

// Test names use "Theme" and "ToolbarPosition" instead of index numbers.
INSTANTIATE_TEST_SUITE_P(Both, Broadcasters, ::testing::Values(kTheme, kToolbar),
                         [](const auto& info) { return std::string(info.param.name); });

// Theme listeners restyle on top of the application sheet: it must already be
// the new theme's when they are called.
TEST(AppThemeAdapter, ListenersRunAfterTheNewSheetIsSet)
{
    AppThemeAdapter& adapter = AppThemeAdapter::instance();
    adapter.configure(qApp);
    ui().setTheme(UiTypes::Day);
    Calls calls;
    Recorder r{"r", &calls};
    adapter.addListener(&r);

    ui().setTheme(UiTypes::Night);
    EXPECT_EQ(calls, (Calls{{"r", UiTypes::Night}}));
    EXPECT_EQ(r.sheetDuringCall, applicationStyleSheet(UiTypes::Night));
    EXPECT_EQ(adapter.currentTheme(), UiTypes::Night);

    ui().setTheme(UiTypes::Day);
    EXPECT_EQ(r.sheetDuringCall, applicationStyleSheet(UiTypes::Day));
    EXPECT_EQ(qApp->styleSheet(), applicationStyleSheet(UiTypes::Day));
    adapter.removeListener(&r);
}

TEST(AppThemeAdapter, ConfiguringTwiceStillNotifiesOncePerChange)
{
    AppThemeAdapter& adapter = AppThemeAdapter::instance();
    // Calling configure a second time must not add a second notification per change.
    adapter.configure(qApp);
    adapter.configure(qApp);
    ui().setTheme(UiTypes::Day);
    Calls calls;
    Recorder r{"r", &calls};
    adapter.addListener(&r);
    ui().setTheme(UiTypes::Night);
    EXPECT_EQ(calls, (Calls{{"r", UiTypes::Night}}));
    adapter.removeListener(&r);
    // Puts Day back after the listener is removed, so no recorder is called.
    ui().setTheme(UiTypes::Day);
}

TEST(AppThemeAdapter, NullApplicationIsReportedAndThrown)
{
    // Collects the texts logged while it is in scope.
    test::LogCapture log;
    EXPECT_THROW(
        {
            try {
                AppThemeAdapter::instance().configure(nullptr);
            } catch (const std::logic_error& e) {
                EXPECT_STREQ(e.what(), "AppThemeAdapter received a null reference");
                throw;
            }
        },
        std::logic_error);
    EXPECT_EQ(log.texts(),
              std::vector<std::string>{"Exception AppThemeAdapter received a null reference occurred @ "
                                       "'src/views/Adapters/AppThemeAdapter::configure() Line 53'"});
}

} // namespace
} // namespace quanvel
