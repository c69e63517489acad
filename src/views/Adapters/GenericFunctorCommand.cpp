/*
 * Wraps a pair of callables as an undoable command. Redo and Undo call them when present, and
 * Clone copies the base state and the real text.
 */
#include "src/views/Adapters/GenericFunctorCommand.h"

namespace quanvel {

GenericFunctorCommand::GenericFunctorCommand(const QString& text, Function doFn, Function undoFn)
    : BaseCommand(text, static_cast<bool>(undoFn)), m_text(text), m_doFn(std::move(doFn)), m_undoFn(std::move(undoFn))
{
}

GenericFunctorCommand::~GenericFunctorCommand() = default;

ICommand* GenericFunctorCommand::Clone() const
{
    // The placeholder text is replaced by m_text two lines below.
    auto* copy = new GenericFunctorCommand(QStringLiteral("Clone"), m_doFn, m_undoFn);
    copy->copyFrom(*this);
    copy->m_text = m_text;
    return copy;
}

bool GenericFunctorCommand::Redo()
{
    if (m_doFn)
        m_doFn();
    // Reports success even when there is no do callable.
    return true;
}

void GenericFunctorCommand::Undo()
{
    if (m_undoFn)
        m_undoFn();
}

} // namespace quanvel
