#pragma once

#include <functional>
#include <string>

namespace quanvel {

namespace view {
class MouseAction;
}

// Turns one interactive drag into one undoable change: updates apply each
// intermediate state at once and unrecorded; commit hands the end state to the
// commit function, which records the change as a whole.
class IterativeUndoOperation
{
public:
    using CommitFunction = std::function<void(bool changed, const view::MouseAction& action)>;
    using UpdateFunction = std::function<void(const view::MouseAction& action)>;

    IterativeUndoOperation(CommitFunction commit, std::string name);
    ~IterativeUndoOperation();
    IterativeUndoOperation(const IterativeUndoOperation&) = delete;
    IterativeUndoOperation& operator=(const IterativeUndoOperation&) = delete;

    // A non-empty function replaces the held one; an empty one is ignored.
    void setUpdateFunction(UpdateFunction update);
    // Runs the update function, if any, and marks the operation changed.
    void update(const view::MouseAction& action);
    // Calls the commit function once and ends the operation; a later call only
    // logs. An empty commit function throws std::bad_function_call and the
    // operation stays in progress.
    void commit(const view::MouseAction& action);

    bool inProgress() const { return m_inProgress; }
    bool changed() const { return m_changed; }
    const std::string& name() const { return m_name; }

private:
    CommitFunction m_commit;
    UpdateFunction m_update;
    bool m_inProgress = true;
    std::string m_name;
    bool m_changed = false;
};

} // namespace quanvel
