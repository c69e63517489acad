// The adapters' step queue: one step at a time, in order, until it is done or aborted.
#include "src/views/Adapters/AnimationQueue.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quanvel {
namespace {

TEST(AdapterAnimationQueue, StepsRunInOrderUntilFinishedOrAborted)
{
    AnimationQueue queue;
    std::vector<std::string> log;
    // A: unfinished three times, then finished. B: never finishes by itself.
    ASSERT_TRUE(queue.append(
        [&](int count) {
            log.push_back("A" + std::to_string(count));
            return count < 3;
        },
        [&](bool aborted) { log.push_back(aborted ? "A aborted" : "A done"); }));
    ASSERT_TRUE(queue.append(
        [&](int count) {
            log.push_back("B" + std::to_string(count));
            return true;
        },
        [&](bool aborted) { log.push_back(aborted ? "B aborted" : "B done"); }));
    EXPECT_FALSE(queue.append(nullptr, [](bool) {}));
    EXPECT_FALSE(queue.append([](int) { return false; }, nullptr));

    for (int i = 0; i < 6; ++i)
        queue.tick();
    EXPECT_EQ(log, (std::vector<std::string>{"A0", "A1", "A2", "A3", "A done", "B0", "B1"}));

    // Aborted: B runs once more at the next tick, then ends as aborted.
    queue.abortCurrent();
    queue.tick();
    queue.tick();
    EXPECT_EQ(log, (std::vector<std::string>{"A0", "A1", "A2", "A3", "A done", "B0", "B1", "B2", "B aborted"}));
    EXPECT_EQ(queue.pending(), 0u);
}

TEST(AdapterAnimationQueue, TimerDrivesTheQueueAndDestructionDropsPendingSteps)
{
    int runs = 0;
    bool doneCalled = false;
    {
        AnimationQueue queue;
        queue.start(5);
        queue.start(50); // already running: unchanged
        EXPECT_TRUE(queue.isRunning());
        EXPECT_EQ(queue.interval(), 5);
        queue.append(
            [&](int) {
                ++runs;
                return true;
            },
            [&](bool) { doneCalled = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return runs >= 3; }, 5000));
    }
    EXPECT_FALSE(doneCalled);
}

} // namespace
} // namespace quanvel
