// The recent-project list: kept in the per-user settings store, not in
// memory, so that every change reads the list afresh.

#include "src/data/Project/ProjectDefinition.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

namespace quanvel {

namespace {

const char* const kRecentFileList = "RecentFileList";
constexpr int kMaxRecentFiles = 5;

// The same organisation and application names as the application object's.
QString organisation()
{
    return QCoreApplication::translate("ProjectDefinition", "Velkor Dizidididavu");
}

QString application()
{
    return QCoreApplication::translate("ProjectDefinition", "Pyxo Design Tool");
}

} // namespace

QStringList ProjectDefinition::recentFiles() const
{
    QStringList existing;
    const QSettings settings(organisation(), application());
    for (const QString& path : settings.value(kRecentFileList).toStringList()) {
        if (QFileInfo::exists(path))
            existing.append(path);
    }
    return existing;
}

void ProjectDefinition::addRecentFile(const QString& path)
{
    QSettings settings(organisation(), application());
    QStringList files = settings.value(kRecentFileList).toStringList();
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > kMaxRecentFiles)
        files.removeLast();
    settings.setValue(kRecentFileList, files);
    emit recentFilesChanged();
}

void ProjectDefinition::removeRecentFile(const QString& path)
{
    QSettings settings(organisation(), application());
    QStringList files = settings.value(kRecentFileList).toStringList();
    files.removeAll(path);
    settings.setValue(kRecentFileList, files);
    emit recentFilesChanged();
}

} // namespace quanvel
