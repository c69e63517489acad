#pragma once

// The current project as the ".at" writer saves it, as text: what a designer
// would find in the file after saving at this moment.

#include "src/data/HierarchicalFile.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/ProjectFile.h"
#include "src/data/Project/Venue.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace quanvel::test {

inline QString savedProjectText()
{
    const ProjectDefinition& project = ProjectDefinition::instance();
    HierarchicalFile document;
    auto root = document.createRoot(QStringLiteral("Project"));
    if (!root || !project.venue().root())
        return QString();
    WriteProjectDocument(*root, project.settings(), *project.venue().root());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("project.at"));
    if (!dir.isValid() || !document.save(path))
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace quanvel::test
