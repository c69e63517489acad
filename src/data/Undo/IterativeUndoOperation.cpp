/*
 * Tracks one drag. Update forwards each intermediate mouse action to the update function and sets
 * the changed flag. Commit passes that flag and the final action to the commit function once and
 * then ends the operation. Destroying the object before commit only logs an error.
 */
#include "src/data/Undo/IterativeUndoOperation.h"

#include "src/data/Logging/TidewellLogger.h"

namespace quanvel {

IterativeUndoOperation::IterativeUndoOperation(CommitFunction commit, std::string name)
    : m_commit(std::move(commit)), m_name(std::move(name))
{
}

IterativeUndoOperation::~IterativeUndoOperation()
{
    // The updates already applied stay in the model, unrecorded.
    if (m_inProgress)
        TidewellLogger::instance().log(
            LogLevel::Error,
            QStringLiteral("IterativeUndoOperation %1 deleted while in progress").arg(QString::fromStdString(m_name)));
}

void IterativeUndoOperation::setUpdateFunction(UpdateFunction update)
{
    if (update)
        m_update = std::move(update);
}

void IterativeUndoOperation::update(const view::MouseAction& action)
{
    if (!m_update)
        return;
    m_update(action);
    // Set only when an update function exists, so a drag without one commits with changed false.
    m_changed = true;
}

void IterativeUndoOperation::commit(const view::MouseAction& action)
{
    if (!m_inProgress) {
        TidewellLogger::instance().log(LogLevel::Error,
                                       QStringLiteral("IterativeUndoOperation commit called more than once for %1")
                                           .arg(QString::fromStdString(m_name)));
        return;
    }
    m_commit(m_changed, action);
    // Cleared only after the commit function returns, so a commit function that throws leaves the
    // operation in progress.
    m_inProgress = false;
}

} // namespace quanvel
