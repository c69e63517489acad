/*
 * Drives the singleton UndoManager and its QUndoStack with test commands that write into a shared
 * Model, which records each command object whose Redo ran. The tests expect an undoable command to
 * be cloned, with the clone performed and pushed, while the caller's object is left unrun. A
 * command that is not undoable runs directly and leaves no stack entry. A command lacking Clone
 * never runs. A failed or throwing first run leaves the stack as it was. Commands executed between
 * BeginMacro and EndMacro become one undo step.
 */
#include "src/data/Undo/BaseCommand.h"
#include "src/data/Undo/UndoManager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace quanvel;

namespace {

// Shared state for the commands: value is the sum of the amounts currently applied.
struct Model
{
    int value = 0;
    // Stores this for each Redo call, so tests can tell a clone from the caller's object and count
    // runs.
    std::vector<const void*> performedBy; // which command objects ran Redo
};

// Adds amount to the model; Outcome says how its Redo ends.
class AddCommand : public BaseCommand
{
public:
    enum class Outcome { Succeed, Fail, Throw };

    AddCommand(Model& model, int amount, bool undoable = true, Outcome outcome = Outcome::Succeed)
        : BaseCommand(QStringLiteral("Add %1").arg(amount), undoable), m_model(model), m_amount(amount),
          m_outcome(outcome)
    {
    }

    // Builds a new AddCommand on the same model, amount and outcome, passing true for undoable,
    // then calls copyFrom on it with this command as the source.
    ICommand* Clone() const override
    {
        auto* copy = new AddCommand(m_model, m_amount, true, m_outcome);
        copy->copyFrom(*this);
        return copy;
    }
    bool Redo() override
    {
        // Recorded before the outcome is checked, so failing and throwing runs are counted as
        // well.
        m_model.performedBy.push_back(this);
        if (m_outcome == Outcome::Throw)
            throw std::runtime_error("redo failed");
        if (m_outcome == Outcome::Fail)
            return false;
        m_model.value += m_amount;
        return true;
    }
    // Undo leaves performedBy alone, so its size counts Redo calls only.
    void Undo() override { m_model.value -= m_amount; }

private:
    Model& m_model;
    int m_amount;
    Outcome m_outcome;
};

// An undoable command that does not provide Clone.
class NoCloneCommand : public BaseCommand
{
public:
    // Has no Clone override and so keeps what BaseCommand provides; the tests expect the manager
    // to refuse to run it.
    explicit NoCloneCommand(Model& model) : BaseCommand(QStringLiteral("no clone"), true), m_model(model) {}
    bool Redo() override
    {
        m_model.performedBy.push_back(this);
        return true;
    }

private:
    Model& m_model;
};

// The stack belongs to a singleton that outlives each test, so it is cleared before and after
// every test to keep commands from leaking between tests.
class UndoManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { stack()->clear(); }
    void TearDown() override { stack()->clear(); }
    static QUndoStack* stack() { return UndoManager::Instance().Stack(); }
};

} // namespace

TEST_F(UndoManagerTest, UndoableCommandIsCopiedPerformedOnceAndUndone)
{
    Model model;
    AddCommand command(model, 5);
    EXPECT_TRUE(UndoManager::Instance().Execute(command));
    EXPECT_EQ(model.value, 5);
    ASSERT_EQ(model.performedBy.size(), 1u);
    // The recorded object differs from command, so the clone is what ran.
    EXPECT_NE(model.performedBy[0], &command); // the caller's own object is never performed
    EXPECT_EQ(stack()->count(), 1);
    EXPECT_EQ(stack()->undoText(), QStringLiteral("Add 5"));

    stack()->undo();
    EXPECT_EQ(model.value, 0);
    stack()->redo();
    EXPECT_EQ(model.value, 5);
    // redo calls Redo again on the stored copy, which brings the run count to two.
    EXPECT_EQ(model.performedBy.size(), 2u);
}

TEST_F(UndoManagerTest, CommandThatIsNotUndoableRunsOnceAndLeavesNoTrace)
{
    // Marks the current state, so the isClean check below proves nothing was pushed.
    stack()->setClean();
    Model model;
    AddCommand good(model, 3, false);
    AddCommand bad(model, 3, false, AddCommand::Outcome::Fail);
    EXPECT_TRUE(UndoManager::Instance().Execute(good));
    EXPECT_FALSE(UndoManager::Instance().Execute(bad));
    EXPECT_EQ(model.value, 3);
    // Both commands ran on the caller's own objects, in call order, whether they succeeded or
    // failed.
    EXPECT_EQ(model.performedBy, (std::vector<const void*>{&good, &bad}));
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_TRUE(stack()->isClean());
    EXPECT_EQ(good.UndoCommand(), nullptr);
}

TEST_F(UndoManagerTest, UndoableCommandWithoutCloneIsNeverPerformed)
{
    Model model;
    NoCloneCommand command(model);
    // Execute returns false without calling Redo, so performedBy stays empty.
    EXPECT_FALSE(UndoManager::Instance().Execute(command));
    EXPECT_TRUE(model.performedBy.empty());
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_FALSE(command.ExecuteUnrecorded()); // undoable commands only run through the stack
}

TEST_F(UndoManagerTest, FailedFirstExecutionIsReportedAndNotRecorded)
{
    Model model;
    AddCommand first(model, 1);
    AddCommand failing(model, 2, true, AddCommand::Outcome::Fail);
    ASSERT_TRUE(UndoManager::Instance().Execute(first));
    // Setting the clean state after the first success lets the checks below show that the failed
    // run moved neither the index nor the clean state.
    stack()->setClean();

    EXPECT_FALSE(UndoManager::Instance().Execute(failing));
    EXPECT_EQ(model.value, 1);
    EXPECT_EQ(stack()->count(), 1);
    EXPECT_EQ(stack()->index(), 1);
    EXPECT_TRUE(stack()->isClean());
    EXPECT_EQ(stack()->undoText(), QStringLiteral("Add 1"));

    stack()->undo(); // undoes the command that worked, nothing else
    EXPECT_EQ(model.value, 0);
}

TEST_F(UndoManagerTest, ThrowingFirstExecutionPropagatesAndLeavesTheStackAlone)
{
    Model model;
    AddCommand command(model, 2, true, AddCommand::Outcome::Throw);
    // The exception passes out of Execute; a performedBy size of one shows that Redo ran once
    // before throwing.
    EXPECT_THROW(UndoManager::Instance().Execute(command), std::runtime_error);
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_EQ(model.performedBy.size(), 1u);

    // The manager is still usable afterwards.
    AddCommand next(model, 4);
    // The next command is applied normally: 0 + 4 gives 4.
    EXPECT_TRUE(UndoManager::Instance().Execute(next));
    EXPECT_EQ(model.value, 4);
}

TEST_F(UndoManagerTest, MacroIsUndoneAndRedoneAsOneStep)
{
    Model model;
    AddCommand a(model, 1), b(model, 10), c(model, 100);
    UndoManager& manager = UndoManager::Instance();
    manager.BeginMacro(QStringLiteral("Move three"));
    EXPECT_TRUE(manager.Execute(a));
    EXPECT_TRUE(manager.Execute(b));
    EXPECT_TRUE(manager.Execute(c));
    manager.EndMacro();
    // 1 + 10 + 100 = 111, so each amount was applied exactly once.
    EXPECT_EQ(model.value, 111);
    ASSERT_EQ(stack()->count(), 1);
    EXPECT_EQ(stack()->undoText(), QStringLiteral("Move three"));
    // The single stack entry holds the three commands as children.
    EXPECT_EQ(stack()->command(0)->childCount(), 3);

    stack()->undo();
    EXPECT_EQ(model.value, 0);
    stack()->redo();
    EXPECT_EQ(model.value, 111);
}

TEST_F(UndoManagerTest, FailedCommandInAMacroIsLeftOut)
{
    Model model;
    AddCommand a(model, 1), failing(model, 10, true, AddCommand::Outcome::Fail), c(model, 100);
    UndoManager& manager = UndoManager::Instance();
    manager.BeginMacro(QStringLiteral("Mixed"));
    EXPECT_TRUE(manager.Execute(a));
    EXPECT_FALSE(manager.Execute(failing));
    EXPECT_TRUE(manager.Execute(c));
    manager.EndMacro();
    ASSERT_EQ(stack()->count(), 1);
    // Only two children: the failed command is not added to the macro.
    EXPECT_EQ(stack()->command(0)->childCount(), 2);
    // Only a and c applied: 1 + 100 = 101.
    EXPECT_EQ(model.value, 101);

    const std::size_t runs = model.performedBy.size();
    stack()->undo();
    EXPECT_EQ(model.value, 0);
    stack()->redo();
    EXPECT_EQ(model.value, 101);
    EXPECT_EQ(model.performedBy.size(), runs + 2); // the failed command is not replayed
}

TEST_F(UndoManagerTest, NewCommandAfterUndoDropsTheRedoPart)
{
    Model model;
    AddCommand a(model, 1), b(model, 2), c(model, 4);
    UndoManager& manager = UndoManager::Instance();
    manager.Execute(a);
    manager.Execute(b);
    // Undoing b leaves value at 1; executing c then pushes at index 1 and discards b, giving 1 + 4
    // = 5, two entries, and nothing left to redo.
    stack()->undo();
    manager.Execute(c);
    EXPECT_EQ(model.value, 5);
    EXPECT_EQ(stack()->count(), 2);
    EXPECT_FALSE(stack()->canRedo());
}
