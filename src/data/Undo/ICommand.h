#pragma once

class QUndoCommand;

namespace quanvel {

// An edit made from the user interface, executed through UndoManager::Execute.
class ICommand
{
public:
    virtual ~ICommand() = default;

    virtual bool IsUndoable() const = 0;
    // Performs a command that is not undoable, leaving no trace on the stack.
    virtual bool ExecuteUnrecorded() = 0;
    // The toolkit command the undo stack holds, or null.
    virtual QUndoCommand* UndoCommand() = 0;
    // A new heap copy (the caller owns it), or null.
    virtual ICommand* Clone() const = 0;
    // Performs the change; true on success.
    virtual bool Redo() = 0;
    // Reverts the change.
    virtual void Undo() = 0;
};

} // namespace quanvel
