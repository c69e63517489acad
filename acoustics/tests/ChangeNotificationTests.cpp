/*
 * Tests cover PropChange notifiers, the PropChangeCollection that gathers them, and
 * ScopedLockPair. A PropChange marks each code in a bitset of 32 positions and calls its
 * registered listeners under a re-entrant lock. A collection watches notifiers, counts their
 * changes with a timestamp and tells its own listeners. clear and clearUnlessChangedSince reset
 * the count, the time and the bits of watched notifiers. Threaded tests run notify, clear, watch
 * and unwatch at once and use JoinWithin to abort instead of hanging, and ScopedLockPair must take
 * two locks in either order without deadlock.
 */
#include "acoustics/core/ChangeCodes.h"
#include "acoustics/core/PropChange.h"
#include "acoustics/core/PropChangeCollection.h"
#include "acoustics/core/ScopedLockPair.h"
#include "src/math/SteadyClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace quanvel::acoustics;

namespace {

struct RecordingPropListener : PropChangeListener
{
    // Codes in the order they were delivered.
    std::vector<int> codes;
    void propChanged(int code) override { codes.push_back(code); }
};

struct CountingCollectionListener : PropsChangedListener
{
    // Counts propsChanged calls and keeps the collection that made the last one.
    int calls = 0;
    PropChangeCollection* seen = nullptr;
    void propsChanged(PropChangeCollection& collection) override
    {
        ++calls;
        seen = &collection;
    }
};

std::int64_t NowMs()
{
    std::int64_t now = 0;
    // Reads the same millisecond clock that the collection's change time is compared against
    // below.
    return quanvel::SteadyClockMs(now);
}

TEST(PropChange, NotifySetsTheBitAndCallsListeners)
{
    PropChange notifier;
    RecordingPropListener listener;
    notifier.addListener(&listener);
    // 0 and 31 are the two ends of the valid range.
    for (int code : {0, 7, 31}) {
        notifier.notify(code);
        EXPECT_TRUE(notifier.getChangeBits().test(static_cast<std::size_t>(code)));
    }
    EXPECT_EQ(listener.codes, (std::vector<int>{0, 7, 31}));
    EXPECT_EQ(notifier.getChangeBits().count(), 3u);
}

TEST(PropChange, CodeOutsideTheBitsetThrowsBeforeAnythingChanges)
{
    PropChange notifier;
    RecordingPropListener listener;
    notifier.addListener(&listener);
    // Each of these is out of range for the bitset, so notify throws std::out_of_range before any
    // bit is set or any listener is called.
    for (int code : {32, -1, 1000}) {
        try {
            notifier.notify(code);
            ADD_FAILURE() << "no exception for " << code;
        } catch (const std::out_of_range& e) {
            EXPECT_EQ(std::string(e.what()), "invalid bitset position");
        }
    }
    EXPECT_TRUE(listener.codes.empty());
    EXPECT_TRUE(notifier.getChangeBits().none());
    // The lock was released on the way out.
    std::thread other([&] { notifier.notify(3); });
    other.join();
    EXPECT_EQ(listener.codes, (std::vector<int>{3}));
}

TEST(PropChange, RegistrationIsASetAndIgnoresNull)
{
    PropChange notifier;
    RecordingPropListener once, removed;
    // A second add of the same listener, an add of null, a second remove and a remove of null are
    // all harmless; "once" is called once.
    notifier.addListener(&once);
    notifier.addListener(&once);
    notifier.addListener(nullptr);
    notifier.addListener(&removed);
    notifier.removeListener(&removed);
    notifier.removeListener(&removed);
    notifier.removeListener(nullptr);
    notifier.notify(11);
    EXPECT_EQ(once.codes, (std::vector<int>{11}));
    EXPECT_TRUE(removed.codes.empty());
}

// A listener that re-raises on its own notifier from inside the callback, as
// an array does with its beams' codes: the lock must be re-entrant.
struct ReRaisingListener : PropChangeListener
{
    PropChange& target;
    std::vector<int> codes;
    explicit ReRaisingListener(PropChange& t) : target(t) {}
    void propChanged(int code) override
    {
        codes.push_back(code);
        // Calls notify on the same notifier, from the same thread, while that notifier's lock is
        // already held by the outer notify.
        if (code == BeamChanged)
            target.notify(TransformChanged);
    }
};

TEST(PropChange, ListenersMayNotifyAgainFromInsideTheCallback)
{
    PropChange notifier;
    ReRaisingListener listener(notifier);
    notifier.addListener(&listener);
    notifier.notify(BeamChanged);
    // The nested code is delivered before the outer notify returns, so both appear in order.
    EXPECT_EQ(listener.codes, (std::vector<int>{BeamChanged, TransformChanged}));
}

struct RemovingListener : PropChangeListener
{
    PropChange& notifier;
    PropChangeListener* victim;
    RemovingListener(PropChange& n, PropChangeListener* v) : notifier(n), victim(v) {}
    // Removes the victim from the notifier while that notifier is walking its listeners.
    void propChanged(int) override { notifier.removeListener(victim); }
};

TEST(PropChange, ListenerRemovedDuringNotificationIsNotCalledAfterwards)
{
    PropChange notifier;
    RecordingPropListener a, b;
    RemovingListener removeA(notifier, &a), removeB(notifier, &b), removeSelf(notifier, nullptr);
    // Set after construction so that this listener removes itself.
    removeSelf.victim = &removeSelf;
    for (PropChangeListener* l : std::vector<PropChangeListener*>{&a, &b, &removeA, &removeB, &removeSelf})
        notifier.addListener(l);
    notifier.notify(5);
    // Whichever order the set walks in, a listener is called at most before
    // its removal, never after.
    EXPECT_LE(a.codes.size(), 1u);
    EXPECT_LE(b.codes.size(), 1u);
    // By now a and b are unregistered, so this round must not reach them.
    notifier.notify(6);
    EXPECT_LE(a.codes.size(), 1u);
    EXPECT_LE(b.codes.size(), 1u);
}

struct ThrowingListener : PropChangeListener
{
    void propChanged(int) override { throw std::runtime_error("listener failed"); }
};

TEST(PropChange, ListenerExceptionReachesTheCallerAndReleasesTheLock)
{
    PropChange notifier;
    ThrowingListener thrower;
    notifier.addListener(&thrower);
    EXPECT_THROW(notifier.notify(8), std::runtime_error);
    // Bit 8 is set even though the only listener threw, so the bit is set before listeners are
    // called.
    EXPECT_TRUE(notifier.getChangeBits().test(8));
    std::atomic<bool> locked{false};
    std::thread other([&] {
        // try_lock runs on another thread because the re-entrant lock would succeed on the thread
        // that owns it.
        locked = notifier.getPropChangeLock().try_lock();
        if (locked)
            notifier.getPropChangeLock().unlock();
    });
    other.join();
    EXPECT_TRUE(locked);
}

TEST(PropChangeCollection, WatchedNotifierReachesCollectorAndItsListeners)
{
    const std::int64_t before = NowMs();
    PropChangeCollection collection;
    // The change time starts at construction time or later, with no change recorded yet.
    EXPECT_GE(collection.getChangeTime(), before);
    EXPECT_FALSE(collection.hasChanges());

    PropChange array;
    CountingCollectionListener listener;
    collection.addPropsChangedListener(&listener);
    // The duplicate, the null listener and the null watch below are ignored.
    collection.addPropsChangedListener(&listener);
    collection.addPropsChangedListener(nullptr);
    collection.watch(&array);
    collection.watch(nullptr);

    // The pause keeps the notify's timestamp apart from the construction time, so the bracketing
    // checks below test a fresh stamp.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    const std::int64_t beforeNotify = NowMs();
    array.notify(MuteChanged);
    EXPECT_TRUE(collection.hasChanges());
    EXPECT_GE(collection.getChangeTime(), beforeNotify);
    EXPECT_LE(collection.getChangeTime(), NowMs());
    // One call despite the double registration, and it passes this collection.
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(listener.seen, &collection);

    collection.unwatch(&array);
    // Repeated and null unwatches are harmless, and afterwards the notifier's changes no longer
    // reach the collection.
    collection.unwatch(&array);
    collection.unwatch(nullptr);
    array.notify(GainChanged);
    EXPECT_EQ(listener.calls, 1);

    collection.removePropsChangedListener(&listener);
    // Codes raised directly on the collection reach no listener once that listener is removed.
    collection.propChanged(ClusterAdded);
    EXPECT_EQ(listener.calls, 1);
}

TEST(PropChangeCollection, ClearResetsCodesTimeAndNotifierBitsButKeepsRegistrations)
{
    PropChangeCollection collection;
    PropChange first, second;
    CountingCollectionListener listener;
    collection.addPropsChangedListener(&listener);
    collection.watch(&first);
    collection.watch(&second);
    first.notify(MuteChanged);
    second.notify(BeamChanged);
    ASSERT_TRUE(collection.hasChanges());

    // clear empties the collection, zeroes its time and resets every watched notifier's bits. It
    // keeps both listeners and watches, so the next notify still arrives, for three calls in all.
    collection.clear();
    EXPECT_FALSE(collection.hasChanges());
    EXPECT_EQ(collection.getChangeTime(), 0);
    EXPECT_TRUE(first.getChangeBits().none());
    EXPECT_TRUE(second.getChangeBits().none());

    second.notify(DelayChanged);
    EXPECT_TRUE(collection.hasChanges());
    EXPECT_GT(collection.getChangeTime(), 0);
    EXPECT_EQ(listener.calls, 3);
    collection.unwatch(&first);
    collection.unwatch(&second);
}

// A clear that belongs to the changes counted before it leaves a later one,
// its time and its notifier's bits alone.
TEST(PropChangeCollection, ClearUnlessChangedSinceKeepsALaterChange)
{
    PropChangeCollection collection;
    PropChange watched;
    collection.watch(&watched);
    watched.notify(MuteChanged);
    // The count goes up by one on each notify; this value is taken after the first.
    const std::uint64_t counted = collection.getChangeCount();
    watched.notify(GainChanged);
    EXPECT_EQ(collection.getChangeCount(), counted + 1);
    const std::int64_t time = collection.getChangeTime();

    // The count has moved past "counted", so the clear is refused and returns false, leaving the
    // time and the GainChanged bit in place.
    EXPECT_FALSE(collection.clearUnlessChangedSince(counted));
    EXPECT_TRUE(collection.hasChanges());
    EXPECT_EQ(collection.getChangeTime(), time);
    EXPECT_TRUE(watched.getChangeBits().test(GainChanged));

    // Passing the current count lets the clear go ahead.
    EXPECT_TRUE(collection.clearUnlessChangedSince(collection.getChangeCount()));
    EXPECT_FALSE(collection.hasChanges());
    EXPECT_EQ(collection.getChangeTime(), 0);
    EXPECT_TRUE(watched.getChangeBits().none());
    collection.unwatch(&watched);
}

TEST(PropChangeCollection, DirectCodesCountWithoutSettingNotifierBits)
{
    for (int code : {ClusterAdded, ClusterRemoved, SurfaceAdded, SurfaceRemoved, FieldPointsChanged}) {
        PropChangeCollection collection;
        PropChange watched;
        collection.watch(&watched);
        // A code raised on the collection itself marks a change but sets no bit in any watched
        // notifier.
        collection.propChanged(code);
        EXPECT_TRUE(collection.hasChanges()) << code;
        EXPECT_TRUE(watched.getChangeBits().none()) << code;
        collection.unwatch(&watched);
    }
    PropChangeCollection anyInt;
    // Any int is accepted here, even one beyond the notifiers' 32 positions.
    anyInt.propChanged(1000);
    EXPECT_TRUE(anyInt.hasChanges());
}

// Fails the whole run instead of hanging when the threads deadlock.
void JoinWithin(std::vector<std::thread>& threads, std::atomic<int>& finished, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Polls the finished counter every 5 ms and aborts past the deadline. join runs only after
    // every thread has reported, so it cannot block.
    while (finished.load() < static_cast<int>(threads.size())) {
        if (std::chrono::steady_clock::now() > deadline) {
            fprintf(stderr, "deadlock: threads did not finish\n");
            std::abort();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (auto& t : threads)
        t.join();
}

TEST(PropChangeCollection, NotifyingWhileClearingAndWatchingNeitherDeadlocksNorRaces)
{
    PropChangeCollection collection;
    PropChange arrays[3];
    for (auto& a : arrays)
        collection.watch(&a);
    PropChange extra;

    constexpr int kRounds = 2000;
    std::atomic<int> finished{0};
    std::atomic<std::int64_t> timeSum{0};
    std::vector<std::thread> threads;
    // Edits on two threads, each on its own notifiers.
    for (int i = 0; i < 2; ++i)
        threads.emplace_back([&, i] {
            // Thread i alternates between arrays[i] on even rounds and arrays[i + 1] on odd
            // rounds, with a different code for each.
            for (int r = 0; r < kRounds; ++r)
                arrays[i + (r % 2)].notify(r % 2 ? GainChanged : BeamChanged);
            ++finished;
        });
    // The planning job: reads the time without the lock and clears.
    threads.emplace_back([&] {
        for (int r = 0; r < kRounds; ++r) {
            // Reading the time and folding it into timeSum keeps each unlocked read in use; the
            // final check asks only that the sum is not negative.
            timeSum += collection.getChangeTime() % 7;
            if (r % 3 == 0)
                collection.clear();
            (void)collection.hasChanges();
        }
        ++finished;
    });
    // Arrays coming and going.
    threads.emplace_back([&] {
        for (int r = 0; r < kRounds; ++r) {
            // Each round watches, notifies through and unwatches the extra notifier while the
            // other threads run.
            collection.watch(&extra);
            extra.notify(TransformChanged);
            collection.unwatch(&extra);
        }
        ++finished;
    });
    JoinWithin(threads, finished, std::chrono::seconds(60));

    // After all threads have joined, one clear must leave every watched notifier with no bits set.
    collection.clear();
    EXPECT_FALSE(collection.hasChanges());
    for (auto& a : arrays) {
        EXPECT_TRUE(a.getChangeBits().none());
        collection.unwatch(&a);
    }
    EXPECT_GE(timeSum.load(), 0);
}

TEST(ScopedLockPair, RefusesToPairALockWithItself)
{
    std::recursive_timed_mutex m;
    try {
        // Pairing a mutex with itself throws std::invalid_argument with this message, and the
        // other thread's try_lock shows the mutex was not left held.
        ScopedLockPair pair(m, m);
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()), "ScopedLockPair cctor");
    }
    // Nothing was left locked.
    std::thread other([&] {
        EXPECT_TRUE(m.try_lock());
        m.unlock();
    });
    other.join();
}

TEST(ScopedLockPair, OppositeOrdersOnTwoThreadsDoNotDeadlock)
{
    std::recursive_timed_mutex a, b;
    int shared = 0;
    constexpr int kRounds = 20000;
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    // The two threads take the same pair in opposite orders, which is the case that deadlocks with
    // plain ordered locking. A total of 2 × kRounds increments shows that the pair also excludes
    // the other thread each time.
    threads.emplace_back([&] {
        for (int i = 0; i < kRounds; ++i) {
            ScopedLockPair pair(a, b);
            ++shared;
        }
        ++finished;
    });
    threads.emplace_back([&] {
        for (int i = 0; i < kRounds; ++i) {
            ScopedLockPair pair(b, a);
            ++shared;
        }
        ++finished;
    });
    JoinWithin(threads, finished, std::chrono::seconds(60));
    EXPECT_EQ(shared, 2 * kRounds);
    EXPECT_TRUE(a.try_lock());
    EXPECT_TRUE(b.try_lock());
    a.unlock();
    b.unlock();
}

} // namespace
