/*
 * Adapts an ICommand to the toolkit's undo command. The stack's redo and undo reach Redo and Undo
 * only for undoable commands, inside a ReplayScope that raises the shared depth, so isReplaying
 * holds throughout, even when they throw. A failed first redo marks the command obsolete and
 * reports the failure through s_firstRunFailed when it is set.
 */
#include "src/data/Undo/BaseCommand.h"

namespace quanvel {

bool* BaseCommand::s_firstRunFailed = nullptr;
int BaseCommand::s_replayDepth = 0;

namespace {
// Counts a running redo or undo, also when it throws.
class ReplayScope
{
public:
    explicit ReplayScope(int& depth) : m_depth(depth) { ++m_depth; }
    ~ReplayScope() { --m_depth; }
    ReplayScope(const ReplayScope&) = delete;
    ReplayScope& operator=(const ReplayScope&) = delete;

private:
    int& m_depth;
};
} // namespace

BaseCommand::BaseCommand(const QString& text, bool undoable)
    : QUndoCommand(text), m_undoable(undoable)
{
}

BaseCommand::~BaseCommand() = default;

void BaseCommand::copyFrom(const BaseCommand& other)
{
    setText(other.text());
    m_undoable = other.m_undoable;
}

bool BaseCommand::IsUndoable() const
{
    return m_undoable;
}

bool BaseCommand::ExecuteUnrecorded()
{
    // An undoable command returns false here without running, because it must be performed by the
    // stack.
    return m_undoable ? false : Redo();
}

QUndoCommand* BaseCommand::UndoCommand()
{
    return m_undoable ? this : nullptr;
}

ICommand* BaseCommand::Clone() const
{
    // The default clone is null, so UndoManager::Execute refuses an undoable subclass that does
    // not override it.
    return nullptr;
}

void BaseCommand::Undo() {}

void BaseCommand::redo()
{
    if (!m_undoable)
        return;
    // Only the first run can make the command obsolete; a redo that fails after an undo leaves it
    // on the stack.
    const bool firstRun = !m_hasRun;
    m_hasRun = true;
    bool done = false;
    {
        const ReplayScope replay(s_replayDepth);
        done = Redo();
    }
    if (!done && firstRun) {
        setObsolete(true);
        if (s_firstRunFailed)
            *s_firstRunFailed = true;
    }
}

void BaseCommand::undo()
{
    if (!m_undoable)
        return;
    const ReplayScope replay(s_replayDepth);
    Undo();
}

} // namespace quanvel
