/*
 * Connects the project definition's file-name, modified-flag and recent-files signals to the main
 * window, and updates the window title once at construction.
 */
#include "src/views/Adapters/ProjectDefinitionAdapter.h"

#include "src/data/Logging/TidewellLogger.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/views/Shell/MainWindow.h"

#include <stdexcept>

namespace quanvel {

ProjectDefinitionAdapter::ProjectDefinitionAdapter(MainWindow* window, QObject* parent)
    : AdapterBase(parent), m_window(window)
{
    if (m_window == nullptr) {
        const std::logic_error missing("ProjectDefinitionAdapter expected MainWindow reference");
        TidewellLogger::instance().logException(missing, "src/views/Adapters/ProjectDefinitionAdapter",
                                                "ProjectDefinitionAdapter", 26);
        // Thrown before any connection is made, so a failed construction leaves nothing attached
        // to the project.
        throw missing;
    }
    ProjectDefinition& project = ProjectDefinition::instance();
    // This adapter is the context: its end ends the connections.
    connect(&project, &ProjectDefinition::fileNameChanged, this, [this] { m_window->updateWindowTitle(); });
    connect(&project, &ProjectDefinition::fileModifiedChanged, this, [this] { m_window->updateWindowTitle(); });
    connect(&project, &ProjectDefinition::recentFilesChanged, this, [this] { m_window->updateRecentFileActions(); });
    // Set once now, because no signal has yet fired for the current project.
    m_window->updateWindowTitle();
}

ProjectDefinitionAdapter::~ProjectDefinitionAdapter() = default;

} // namespace quanvel
