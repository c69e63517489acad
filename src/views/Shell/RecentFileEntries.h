#pragma once

#include <QString>
#include <QVector>

namespace quanvel {

// One entry of the recent-projects menu: the text shown ("&1: Hall.at", or a
// shortened one) and the file's name, for the tool tip.
struct RecentFileEntry
{
    QString menuText;
    QString fileName;
};

// The menu entries of the first four recent projects, numbered from 1. A name
// whose full text would exceed maxNameLength characters is shown as the first
// maxNameLength characters of its base name, "..." and its suffix.
QVector<RecentFileEntry> recentFileMenuEntries(int maxNameLength);

// The same for the given paths (the recent list, newest first).
QVector<RecentFileEntry> recentFileMenuEntries(const QStringList& paths, int maxNameLength);

// The last component of path, after the last "/" and after the last "\",
// without its last "." section.
QString fileBaseName(const QString& path);

} // namespace quanvel
