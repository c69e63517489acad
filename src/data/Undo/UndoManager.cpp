#include "src/data/Undo/UndoManager.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/TidewellLogger.h"
#include "src/data/Undo/BaseCommand.h"

#include <QScopedValueRollback>

namespace quanvel {

namespace {
void logRefusal(const QString& text)
{
    TidewellLogger::instance().log(LogLevel::Error,
                                   QStringLiteral("Refused to record \"%1\" during an undo or redo").arg(text));
}
} // namespace

UndoManager& UndoManager::Instance()
{
    static UndoManager manager;
    return manager;
}

UndoManager::UndoManager() : m_stack(std::make_unique<QUndoStack>())
{
    CheckAlloc(m_stack);
}

UndoManager::~UndoManager() = default;

QUndoStack* UndoManager::Stack() const
{
    return m_stack.get();
}

bool UndoManager::Execute(ICommand& command)
{
    if (!command.IsUndoable())
        return command.ExecuteUnrecorded();

    std::unique_ptr<ICommand> copy(command.Clone());
    if (!copy)
        return false;
    QUndoCommand* undoCommand = copy->UndoCommand();
    if (!undoCommand)
        return false;
    if (BaseCommand::isReplaying()) {
        logRefusal(undoCommand->text());
        return false;
    }

    bool firstRunFailed = false;
    const QScopedValueRollback<bool*> report(BaseCommand::s_firstRunFailed, &firstRunFailed);

    // The stack takes the copy and performs it (or drops it, see BaseCommand).
    ICommand* owned = copy.release();
    try {
        m_stack->push(undoCommand);
    } catch (...) {
        // The stack performs a command before it takes it, so a first run that
        // throws leaves the copy with nobody else to delete it.
        delete owned;
        throw;
    }
    return !firstRunFailed;
}

void UndoManager::BeginMacro(const QString& text)
{
    if (BaseCommand::isReplaying() || m_refusedMacros > 0) {
        if (BaseCommand::isReplaying())
            logRefusal(text);
        ++m_refusedMacros;
        return;
    }
    m_stack->beginMacro(text);
}

void UndoManager::EndMacro()
{
    if (m_refusedMacros > 0) {
        --m_refusedMacros;
        return;
    }
    m_stack->endMacro();
}

} // namespace quanvel
