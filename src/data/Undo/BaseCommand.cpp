#include "src/data/Undo/BaseCommand.h"

namespace quanvel {

bool* BaseCommand::s_firstRunFailed = nullptr;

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
    return m_undoable ? false : Redo();
}

QUndoCommand* BaseCommand::UndoCommand()
{
    return m_undoable ? this : nullptr;
}

ICommand* BaseCommand::Clone() const
{
    return nullptr;
}

void BaseCommand::Undo() {}

void BaseCommand::redo()
{
    if (!m_undoable)
        return;
    const bool firstRun = !m_hasRun;
    m_hasRun = true;
    if (!Redo() && firstRun) {
        setObsolete(true);
        if (s_firstRunFailed)
            *s_firstRunFailed = true;
    }
}

void BaseCommand::undo()
{
    if (m_undoable)
        Undo();
}

} // namespace quanvel
