/*
 * Checks that IterativeUndoOperation runs the current update function on each update call, then on
 * commit calls its commit function once, passing whether any update ran and the action given to
 * commit. Tests call update, setUpdateFunction and commit in different orders and record commit
 * calls through Commits. LogCapture reads the messages logged for a second commit and for
 * destruction before commit. Each operation is built with a commit function and a name, and the
 * name appears in those messages.
 */
#include "src/data/Undo/IterativeUndoOperation.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace quanvel;

namespace {

// The operation only passes the mouse action through by reference and never
// reads it, so the tests hand it a stand-in object and compare addresses.
struct ActionStandIn
{
    alignas(std::max_align_t) unsigned char bytes[64] = {};
    const view::MouseAction& action() const { return *reinterpret_cast<const view::MouseAction*>(bytes); }
};

// Records every commit call in order: the changed flag and the address of the action. Tests can
// then check both how many calls there were and which object was passed. The returned function
// captures this, so a Commits must outlive any operation holding that function.
struct Commits
{
    std::vector<bool> changed;
    std::vector<const view::MouseAction*> actions;
    IterativeUndoOperation::CommitFunction function()
    {
        return [this](bool wasChanged, const view::MouseAction& action) {
            changed.push_back(wasChanged);
            actions.push_back(&action);
        };
    }
};

} // namespace

TEST(IterativeUndoOperationTest, CommitReportsWhetherAnUpdateRan)
{
    const ActionStandIn action;
    // With zero updates the commit must report false; with one or three it reports true exactly
    // once. For example, with 3 updates applied ends at 3 and changed is {true}.
    for (const int updates : {0, 1, 3}) {
        Commits commits;
        IterativeUndoOperation operation(commits.function(), "drag");
        int applied = 0;
        operation.setUpdateFunction([&](const view::MouseAction& a) {
            EXPECT_EQ(&a, &action.action());
            ++applied;
        });
        for (int i = 0; i < updates; ++i)
            operation.update(action.action());
        operation.commit(action.action());
        EXPECT_EQ(applied, updates);
        EXPECT_EQ(commits.changed, std::vector<bool>{updates > 0});
        EXPECT_EQ(commits.actions, std::vector<const view::MouseAction*>{&action.action()});
        EXPECT_FALSE(operation.inProgress());
    }
}

TEST(IterativeUndoOperationTest, WithoutUpdateFunctionItStaysUnchanged)
{
    const ActionStandIn action;
    Commits commits;
    IterativeUndoOperation operation(commits.function(), "drag");
    operation.setUpdateFunction({}); // an empty function is ignored
    operation.update(action.action());
    operation.update(action.action());
    // With no update function set, update calls run nothing, so changed stays false and the commit
    // reports false.
    EXPECT_FALSE(operation.changed());
    operation.commit(action.action());
    EXPECT_EQ(commits.changed, std::vector<bool>{false});
}

TEST(IterativeUndoOperationTest, NewUpdateFunctionReplacesTheOld)
{
    const ActionStandIn action;
    Commits commits;
    IterativeUndoOperation operation(commits.function(), "drag");
    std::vector<int> calls;
    operation.setUpdateFunction([&](const view::MouseAction&) { calls.push_back(1); });
    operation.update(action.action());
    operation.setUpdateFunction([&](const view::MouseAction&) { calls.push_back(2); });
    // An empty function is ignored rather than clearing the second one, so the next update still
    // runs it: calls ends as {1, 2}.
    operation.setUpdateFunction({});
    operation.update(action.action());
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    operation.commit(action.action());
}

TEST(IterativeUndoOperationTest, SecondCommitOnlyLogs)
{
    const ActionStandIn action;
    Commits commits;
    test::LogCapture log;
    {
        IterativeUndoOperation operation(commits.function(), "corner drag");
        operation.commit(action.action());
        operation.commit(action.action());
    }
    // The second commit does not call the commit function again.
    EXPECT_EQ(commits.changed.size(), 1u);
    EXPECT_EQ(log.texts(), std::vector<std::string>{"IterativeUndoOperation commit called more than once for corner drag"});
}

TEST(IterativeUndoOperationTest, DestroyingAnUncommittedOperationLogs)
{
    Commits commits;
    test::LogCapture log;
    {
        IterativeUndoOperation operation(commits.function(), "beam edge");
    }
    // An operation destroyed without a commit never calls its commit function.
    EXPECT_TRUE(commits.changed.empty());
    EXPECT_EQ(log.texts(), std::vector<std::string>{"IterativeUndoOperation beam edge deleted while in progress"});
}

TEST(IterativeUndoOperationTest, EmptyCommitFunctionThrowsAndStaysInProgress)
{
    const ActionStandIn action;
    test::LogCapture log;
    {
        IterativeUndoOperation operation(IterativeUndoOperation::CommitFunction(), "empty");
        // Calling the empty commit function throws. The operation stays in progress, so its
        // destructor later logs the in-progress message.
        EXPECT_THROW(operation.commit(action.action()), std::bad_function_call);
        EXPECT_TRUE(operation.inProgress());
    }
    EXPECT_EQ(log.texts(), std::vector<std::string>{"IterativeUndoOperation empty deleted while in progress"});
}
