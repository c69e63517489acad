#pragma once

// The process-wide project, reset to an untitled, unmodified state with an
// empty venue and an empty undo stack.

#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/Venue.h"
#include "src/data/Undo/UndoManager.h"

namespace quanvel::test {

inline ProjectDefinition& freshProject()
{
    auto& project = ProjectDefinition::instance();
    project.clear(false);
    project.venue().removeAllNodes();
    UndoManager::Instance().Stack()->clear();
    return project;
}

} // namespace quanvel::test
