// Slow frames of several views take turns with a pause after each; a view
// that is hidden, or whose frame never comes, holds the others up no longer.
#include "src/views/Render/FramePacer.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

using quanvel::view::FramePacer;

namespace {

constexpr qint64 kTimerNs = 20'000'000;
constexpr qint64 kSlowFrameNs = 60'000'000;
// The first view made has the id 0.
constexpr std::uint64_t kPlan = 0, kSide = 1, kOther = 2;

// Two slow frames of the plan view, the last one just ended.
FramePacer& afterTwoSlowFrames()
{
    FramePacer& pacer = FramePacer::instance();
    pacer.reset();
    pacer.frameDrawn(kPlan, kSlowFrameNs);
    pacer.frameDrawn(kPlan, kSlowFrameNs);
    return pacer;
}

bool waitUntilMay(FramePacer& pacer, std::uint64_t view, int ms)
{
    return QTest::qWaitFor([&] { return pacer.mayAskForFrame(view, kTimerNs); }, ms);
}

TEST(FramePacer, FastFramesLetEveryViewDrawAtOnce)
{
    FramePacer& pacer = FramePacer::instance();
    pacer.reset();
    pacer.frameDrawn(kPlan, 5'000'000);
    pacer.frameDrawn(kSide, 60'000'000);
    // One slow frame alone (the side view's first) makes no pause either.
    EXPECT_TRUE(pacer.mayAskForFrame(kPlan, kTimerNs));
    EXPECT_TRUE(pacer.mayAskForFrame(kSide, kTimerNs));
}

TEST(FramePacer, AfterSlowFramesTheViewsTakeTurnsWithAPauseBetween)
{
    FramePacer& pacer = afterTwoSlowFrames();
    QElapsedTimer sinceFrame;
    sinceFrame.start();
    // The side view waits first, then the plan view.
    EXPECT_FALSE(pacer.mayAskForFrame(kSide, kTimerNs));
    EXPECT_FALSE(pacer.mayAskForFrame(kPlan, kTimerNs));
    ASSERT_TRUE(waitUntilMay(pacer, kSide, 2000));
    EXPECT_GE(sinceFrame.nsecsElapsed(), kSlowFrameNs);
    // The pause is over, but the side view's frame is asked for: nobody else
    // asks until it is drawn.
    EXPECT_FALSE(pacer.mayAskForFrame(kPlan, kTimerNs));
    pacer.frameDrawn(kSide, kSlowFrameNs);
    sinceFrame.start();
    EXPECT_FALSE(pacer.mayAskForFrame(kPlan, kTimerNs));
    // The plan view's turn comes after the pause, before the side view's next.
    EXPECT_FALSE(pacer.mayAskForFrame(kSide, kTimerNs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sinceFrame.nsecsElapsed() >= kSlowFrameNs; }, 2000));
    EXPECT_FALSE(pacer.mayAskForFrame(kSide, kTimerNs));
    EXPECT_TRUE(pacer.mayAskForFrame(kPlan, kTimerNs));
    // The pause is over and the side view is next, but the plan view's frame is asked for.
    EXPECT_FALSE(pacer.mayAskForFrame(kSide, kTimerNs));
}

TEST(FramePacer, AViewThatStopsWaitingOrWhoseFrameNeverComesHoldsNobodyUp)
{
    struct Case
    {
        const char* name;
        bool forget;
        int withinMs;
    };
    const Case cases[] = {
        {"hidden", true, 200},
        {"frame never drawn", false, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FramePacer& pacer = afterTwoSlowFrames();
        ASSERT_TRUE(waitUntilMay(pacer, kPlan, 2000));
        // The side view is first in line behind the plan view's frame.
        EXPECT_FALSE(pacer.mayAskForFrame(kSide, kTimerNs));
        if (c.forget) {
            pacer.forget(kPlan);
            pacer.forget(kSide);
        }
        QElapsedTimer waited;
        waited.start();
        EXPECT_TRUE(waitUntilMay(pacer, kOther, c.withinMs));
        EXPECT_LT(waited.elapsed(), c.withinMs);
    }
    FramePacer::instance().reset();
}

} // namespace
