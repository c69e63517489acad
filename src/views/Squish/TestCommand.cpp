/*
 * Implements the scripted test edit. Redo writes the new message into one function-static text,
 * and undo writes back the message captured at construction. A message equal to "die", ignoring
 * case, throws instead.
 */
#include "src/views/Squish/TestCommand.h"

#include <stdexcept>

namespace quanvel {

TestCommand::TestCommand(const QString& previousMessage, const QString& message)
    : BaseCommand(QStringLiteral("test"), true), m_previousMessage(previousMessage), m_message(message)
{
}

ICommand* TestCommand::Clone() const
{
    auto* copy = new TestCommand(m_previousMessage, m_message);
    copy->copyFrom(*this);
    return copy;
}

bool TestCommand::Redo()
{
    // Checked before the write, so a throwing redo leaves the shared text as it was.
    if (m_message.compare(QLatin1String("die"), Qt::CaseInsensitive) == 0)
        throw std::logic_error("OH NO!");
    testMessage() = m_message;
    return true;
}

void TestCommand::Undo()
{
    testMessage() = m_previousMessage;
}

QString& TestCommand::testMessage()
{
    // Initialised on the first call only; later assignments through the reference persist for the
    // whole process.
    static QString message = QStringLiteral("orig");
    return message;
}

} // namespace quanvel
