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
    // the first execution fails, in which case nothing is recorded. The caller
    // keeps its command; the stack owns the copy.
    bool Execute(ICommand& command);

    // Every command executed between the two becomes one undo step.
    void BeginMacro(const QString& text);
    void EndMacro();

private:
    UndoManager();
    ~UndoManager();

    std::unique_ptr<QUndoStack> m_stack;
};

} // namespace quanvel
