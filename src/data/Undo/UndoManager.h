#pragma once

#include "src/data/Undo/ICommand.h"

#include <QString>
#include <QUndoStack>

#include <memory>

namespace quanvel {

// Holds the one undo stack of the application. User-interface thread only.
class UndoManager
{
public:
    static UndoManager& Instance();

    QUndoStack* Stack() const;

    // A command that is not undoable is performed and its result returned; the
    // stack is untouched. An undoable one is copied and the copy pushed, which
    // performs it. False when there is no copy or no toolkit command, or when
    // the first execution fails, in which case nothing is recorded. An
    // undoable command executed from inside another command's redo or undo is
    // refused with an error line: a replay must never record a new step (the
    // stack would put it above its index, or delete the running command). The caller
    // keeps its command; the stack owns the copy.
    bool Execute(ICommand& command);

    // Every command executed between the two becomes one undo step. A macro
    // begun inside a redo or undo is refused like a command, and so is its end.
    void BeginMacro(const QString& text);
    void EndMacro();

private:
    UndoManager();
    ~UndoManager();

    std::unique_ptr<QUndoStack> m_stack;
    // Macros refused during a replay whose EndMacro is still to come.
    int m_refusedMacros = 0;
};

} // namespace quanvel
