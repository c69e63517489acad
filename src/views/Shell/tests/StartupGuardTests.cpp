// A failure during start-up ends the program in order, saying why, instead of
// aborting the process.
#include "src/views/Shell/StartupGuard.h"
#include "src/views/Shell/tests/StartupTestApp.h"
#include "src/views/Shell/VelkorApp.h"
#include "testing/LogCapture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

namespace quanvel {
namespace {

// Answers the first visible message box and remembers what it looked like.
class BoxAnswerer
{
public:
    // The timer fires only while an event loop runs, such as the one a modal box runs. Each tick
    // inspects every top-level widget and answers each visible message box.
    BoxAnswerer()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                if (box == nullptr || !box->isVisible())
                    continue;
                // Boxes visible in the same pass are each counted, so the count can exceed one
                // only if several boxes are shown at once.
                ++boxes;
                parentless = box->parentWidget() == nullptr;
                modal = box->isModal();
                text = box->text().toStdString();
                for (QAbstractButton* button : box->buttons())
                    buttonsFit = buttonsFit && button->minimumWidth() >= 80 && button->minimumHeight() >= 24 &&
                                 button->cursor().shape() == Qt::PointingHandCursor;
                // Closes the box with Ok, which ends the event loop it was run in.
                box->done(QMessageBox::Ok);
                // Stopped before the guard deletes the application object.
                m_timer.stop();
            }
        });
        m_timer.start();
    }

    // Public results, read by the tests once runGuarded has returned.
    int boxes = 0;
    bool parentless = false;
    bool modal = false;
    bool buttonsFit = true;
    std::string text;

private:
    QTimer m_timer;
};

// The guard shuts the application object down, so each test recreates it before and after it runs.
class StartupGuard : public ::testing::Test
{
protected:
    void SetUp() override { test::ensureApplication(); }
    void TearDown() override { test::ensureApplication(); }
};

TEST_F(StartupGuard, AStepThatThrowsIsLoggedPrintedShownAndGivesMinusOne)
{
    test::LogCapture log;
    BoxAnswerer answerer;
    ::testing::internal::CaptureStderr();
    const int result = runGuarded([]() -> int { throw std::runtime_error("icon not found"); });
    // Standard error is captured around the guarded call only, so only what that call prints is
    // matched.
    const std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(result, -1);
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Exception icon not found occurred @ "
                                                    "'src/views/StartupGuard::runGuarded() Line 46'"});
    EXPECT_NE(err.find("The program could not start: icon not found"), std::string::npos) << err;
    EXPECT_EQ(answerer.boxes, 1);
    EXPECT_TRUE(answerer.parentless);
    EXPECT_TRUE(answerer.modal);
    EXPECT_TRUE(answerer.buttonsFit);
    EXPECT_NE(answerer.text.find("icon not found"), std::string::npos) << answerer.text;
    // The guard shuts the application object down after the report as well as after a normal run.
    EXPECT_EQ(VelkorApp::instance(), nullptr) << "shut down after the report";
}

TEST_F(StartupGuard, AnythingElseThrownIsReportedAsUnknown)
{
    test::LogCapture log;
    BoxAnswerer answerer;
    ::testing::internal::CaptureStderr();
    // A thrown value that is not a standard exception carries no reason, so the log and standard
    // error use a separate wording.
    const int result = runGuarded([]() -> int { throw 42; });
    const std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(result, -1);
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Unknown exception occurred @ "
                                                    "'src/views/StartupGuard::runGuarded() Line 49'"});
    EXPECT_NE(err.find("The program could not start"), std::string::npos) << err;
    EXPECT_EQ(answerer.boxes, 1);
}

// No engine: the application object is gone before the report, so there is
// no box, only the log and standard error.
TEST_F(StartupGuard, WithoutApplicationObjectThereIsNoBox)
{
    test::LogCapture log;
    // With the application object gone, no box can be shown, so no answerer is needed. TearDown
    // makes the object again.
    VelkorApp::shutdown(VelkorApp::instance());
    ::testing::internal::CaptureStderr();
    const int result = runGuarded([]() -> int { throw std::bad_alloc(); });
    const std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(result, -1);
    EXPECT_EQ(log.texts().size(), 1u);
    // The bad_alloc's own text is the reason printed.
    EXPECT_NE(err.find("The program could not start: std::bad_alloc"), std::string::npos) << err;
}

TEST_F(StartupGuard, ANormalRunGivesItsResultAndShutsDown)
{
    // A step that succeeds passes its value through unchanged.
    EXPECT_EQ(runGuarded([] { return 3; }), 3);
    EXPECT_EQ(VelkorApp::instance(), nullptr);
}

} // namespace
} // namespace quanvel
