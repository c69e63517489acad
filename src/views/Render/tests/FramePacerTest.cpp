// Slow frames of several views take turns with a pause after each; a view
// that is hidden, or whose frame never comes, holds the others up no longer.
#include "src/views/Render/FramePacer.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using quanvel::view::FramePacer;

namespace {

constexpr qint64 kTimerNs = 20'000'000;
constexpr qint64 kSlowFrameNs = 60'000'000;
constexpr qint64 kFastFrameNs = 5'000'000;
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

// Both views want a frame all the time; the slow one's frames take 60 ms,
// the fast one's 5 ms. A fast frame among the last two must not let the slow
// view draw right after its own frame, nor both views draw in one pass.
TEST(FramePacer, ASlowAndAFastViewTakeTurnsEachFrameFollowedByItsOwnViewsPause)
{
    FramePacer& pacer = FramePacer::instance();
    pacer.reset();
    pacer.frameDrawn(kPlan, kSlowFrameNs);
    pacer.frameDrawn(kPlan, kSlowFrameNs);
    pacer.frameDrawn(kSide, kFastFrameNs);
    pacer.frameDrawn(kSide, kFastFrameNs);

    struct Frame
    {
        std::uint64_t view;
        qint64 at;
        int pass;
    };
    std::vector<Frame> frames;
    QElapsedTimer clock;
    clock.start();
    int pass = 0;
    // A frame is drawn as soon as it is allowed; its time is taken before the
    // pacer hears of it, so that a gap measured here is never longer than the
    // pacer's own.
    const auto drawIfAllowed = [&](std::uint64_t view, qint64 frameNs) {
        if (!pacer.mayAskForFrame(view, kTimerNs))
            return;
        frames.push_back({view, clock.nsecsElapsed(), pass});
        pacer.frameDrawn(view, frameNs);
    };
    constexpr std::size_t kFrames = 12;
    // Each call is one pass of the event loop; the views' timers fire in either order.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            ++pass;
            if (pass % 2 == 0) {
                drawIfAllowed(kPlan, kSlowFrameNs);
                drawIfAllowed(kSide, kFastFrameNs);
            } else {
                drawIfAllowed(kSide, kFastFrameNs);
                drawIfAllowed(kPlan, kSlowFrameNs);
            }
            return frames.size() >= kFrames;
        },
        10000));
    pacer.reset();

    int perView[2] = {0, 0};
    ++perView[frames[0].view];
    for (std::size_t i = 1; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        ++perView[frames[i].view];
        const Frame& before = frames[i - 1];
        const qint64 pauseNs = before.view == kPlan ? kSlowFrameNs : kFastFrameNs;
        EXPECT_NE(frames[i].pass, before.pass) << "view " << frames[i].view << " after view " << before.view;
        EXPECT_GE(frames[i].at - before.at, pauseNs) << "view " << frames[i].view << " after view " << before.view;
    }
    EXPECT_GE(perView[kPlan], int(kFrames) / 3);
    EXPECT_GE(perView[kSide], int(kFrames) / 3);
}

// Two fast views are held to turns only while a slow view still draws: once
// it is forgotten, or silent for a while, they draw at once again.
TEST(FramePacer, AViewWhoseSlowFramesHaveStoppedNoLongerHoldsTheFastViewsToTurns)
{
    struct Case
    {
        const char* name;
        bool forget;
    };
    const Case cases[] = {
        {"forgotten", true},
        {"not heard of", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FramePacer& pacer = FramePacer::instance();
        pacer.reset();
        for (std::uint64_t view : {kSide, kOther, kSide, kOther})
            pacer.frameDrawn(view, kFastFrameNs);
        pacer.frameDrawn(kPlan, kSlowFrameNs);
        pacer.frameDrawn(kPlan, kSlowFrameNs);
        const auto bothMay = [&] {
            const bool side = pacer.mayAskForFrame(kSide, kTimerNs);
            const bool other = pacer.mayAskForFrame(kOther, kTimerNs);
            return side && other;
        };
        if (c.forget) {
            pacer.forget(kPlan);
            EXPECT_TRUE(bothMay());
        } else {
            // Just heard of, the slow view still counts.
            EXPECT_FALSE(bothMay());
            EXPECT_TRUE(QTest::qWaitFor(bothMay, 3000));
        }
    }
    FramePacer::instance().reset();
}

} // namespace
