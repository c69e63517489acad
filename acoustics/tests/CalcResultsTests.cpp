/*
 * Tests check CalcResults as a busy counter and a result store that reports to registered
 * listeners. beginStep and endStep count running steps, announcing the start when the count leaves
 * zero and the finish when it returns there. cancel announces a cancellation only while the count
 * is above zero, and then drops it to zero. store keeps one result per id, replaces it on a second
 * store and announces each non-null result. Listeners may call back into the store, and even
 * unregister, from inside a callback.
 */
#include "acoustics/engine/CalcResults.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quanvel::acoustics;

namespace
{

// Records every callback as a string, in order, so a test can compare the whole sequence with one
// Calls value.
class RecordingListener : public CalcListener
{
public:
    void calculationStarted() override { calls.push_back("started"); }
    void calculationFinished(bool cancelled) override { calls.push_back(cancelled ? "cancelled" : "finished"); }
    void resultReady(std::uint64_t id) override { calls.push_back("ready " + std::to_string(id)); }

    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

} // namespace

TEST(CalcResults, StepsAnnounceStartAndEndOnce)
{
    CalcResults store;
    RecordingListener listener;
    store.addListener(&listener);
    // Two begins then one end leave the count at 1, so nothing is finished yet; only the end that
    // brings it back to zero announces "finished".
    store.beginStep();
    store.beginStep();
    store.endStep();
    EXPECT_EQ(listener.calls, Calls({ "started" }));
    store.endStep();
    EXPECT_EQ(listener.calls, Calls({ "started", "finished" }));
    EXPECT_EQ(store.getBusyCount(), 0);

    // Several steps counted at once before any is submitted: the first to end
    // does not finish the calculation.
    listener.calls.clear();
    // One call raises the count by three, so three ends are needed before "finished".
    store.beginStep(3);
    store.endStep();
    store.endStep();
    EXPECT_EQ(listener.calls, Calls({ "started" }));
    store.endStep();
    EXPECT_EQ(listener.calls, Calls({ "started", "finished" }));
}

TEST(CalcResults, CancelTellsOnlyWhenBusy)
{
    CalcResults store;
    RecordingListener listener;
    store.addListener(&listener);
    // The count is zero here, so cancelling reaches no listener.
    store.cancel();
    EXPECT_TRUE(listener.calls.empty());

    store.beginStep(2);
    // The count of 2 drops straight to zero, and listeners hear "cancelled" rather than
    // "finished".
    store.cancel();
    EXPECT_EQ(listener.calls, Calls({ "started", "cancelled" }));
    EXPECT_EQ(store.getBusyCount(), 0);

    // A step of the cancelled calculation that ends late is not counted again,
    // and the next calculation still announces its start.
    store.endStep();
    // The late end leaves the count at zero instead of taking it below, so the next begin starts
    // from zero and announces "started" again.
    EXPECT_EQ(store.getBusyCount(), 0);
    store.beginStep();
    EXPECT_EQ(listener.calls, Calls({ "started", "cancelled", "started" }));
}

TEST(CalcResults, StoreReplacesAndAnnounces)
{
    CalcResults store;
    RecordingListener listener;
    store.addListener(&listener);
    EXPECT_FALSE(store.hasResults());
    EXPECT_EQ(store.get(4), nullptr);

    auto first = std::make_shared<FieldPointsData>();
    auto second = std::make_shared<FieldPointsData>();
    store.store(4, first);
    store.store(4, second);
    // A null result gives no "ready" call, as the expected calls show, and get(5) still yields
    // null.
    store.store(5, nullptr);
    EXPECT_EQ(store.get(4), second);
    EXPECT_EQ(store.get(5), nullptr);
    EXPECT_TRUE(store.hasResults());
    EXPECT_EQ(listener.calls, Calls({ "ready 4", "ready 4" }));
}

TEST(CalcResults, ListenerMayFetchAndUnregisterFromInsideACall)
{
    struct Fetching : CalcListener
    {
        CalcResults* store = nullptr;
        std::shared_ptr<FieldPointsData> fetched;
        void calculationStarted() override {}
        void calculationFinished(bool) override {}
        void resultReady(std::uint64_t id) override
        {
            fetched = store->get(id);
            // Unregistering while the store is walking its listeners must not stop "other" from
            // receiving this same call.
            store->removeListener(this);
        }
    } fetching;
    RecordingListener other;

    CalcResults store;
    fetching.store = &store;
    store.addListener(&fetching);
    store.addListener(&other);
    auto data = std::make_shared<FieldPointsData>();
    store.store(8, data);
    EXPECT_EQ(fetching.fetched, data);
    EXPECT_EQ(other.calls, Calls({ "ready 8" }));

    fetching.fetched.reset();
    // Fetching is no longer registered, so fetched stays null while "other" still hears the second
    // store.
    store.store(8, data);
    EXPECT_EQ(fetching.fetched, nullptr); // gone after the first call
    EXPECT_EQ(other.calls, Calls({ "ready 8", "ready 8" }));

    store.removeListener(&other);
    // With both listeners removed, the start of this step reaches no one and other.calls stays at
    // two.
    store.beginStep();
    EXPECT_EQ(other.calls.size(), 2u);
}
