#pragma once

#include "src/data/Undo/BaseCommand.h"

#include <QString>

#include <functional>

namespace quanvel {

// An edit made of a text and two callables. It is undoable exactly when it has
// an undo callable; every adapter edit is one of these.
class GenericFunctorCommand : public BaseCommand
{
public:
    using Function = std::function<void()>;

    GenericFunctorCommand(const QString& text, Function doFn, Function undoFn);
    ~GenericFunctorCommand() override;

    ICommand* Clone() const override;
    bool Redo() override;
    void Undo() override;

    const QString& commandText() const { return m_text; }

private:
    QString m_text;
    Function m_doFn;
    Function m_undoFn;
};

} // namespace quanvel
