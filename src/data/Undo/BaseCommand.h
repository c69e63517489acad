#pragma once

#include "src/data/Undo/ICommand.h"

#include <QString>
#include <QUndoCommand>

namespace quanvel {

// Binds an ICommand to the toolkit's undo command. The stack's redo and undo
// call Redo and Undo, for undoable commands only.
//
// A command whose first execution fails marks itself obsolete, so that the
// stack drops it instead of recording an edit that never happened.
class BaseCommand : public ICommand, public QUndoCommand
{
public:
    BaseCommand(const QString& text, bool undoable);
    ~BaseCommand() override;

    // Takes over the other command's text and undoable flag (for Clone).
    void copyFrom(const BaseCommand& other);

    bool IsUndoable() const override;
    bool ExecuteUnrecorded() override;
    QUndoCommand* UndoCommand() override;
    ICommand* Clone() const override;
    bool Redo() override = 0;
    void Undo() override;

    void redo() override;
    void undo() override;

    // True while any command's redo or undo runs, its first run in a push
    // included: no command may be recorded from there (UndoManager::Execute).
    static bool isReplaying() { return s_replayDepth > 0; }

private:
    static int s_replayDepth;

    friend class UndoManager;
    // Set by UndoManager::Execute around a push: the stack deletes a command
    // made obsolete during the push, so the outcome is reported out here.
    static bool* s_firstRunFailed;

    bool m_undoable;
    bool m_hasRun = false;
};

} // namespace quanvel
