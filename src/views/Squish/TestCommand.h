#pragma once

#include "src/data/Undo/BaseCommand.h"

#include <QString>

namespace quanvel {

// The GUI tests' scripted undoable edit: it sets one process-wide text and
// undo puts the previous text back. A message of "die" (any case) makes it
// throw, so that the tests can watch a failing command leave no trace.
class TestCommand : public BaseCommand
{
public:
    TestCommand(const QString& previousMessage, const QString& message);

    ICommand* Clone() const override;
    bool Redo() override;
    void Undo() override;

    // The text the tests read back; "orig" until a command changes it.
    static QString& testMessage();

private:
    QString m_previousMessage;
    QString m_message;
};

} // namespace quanvel
