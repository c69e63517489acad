/*
 * Turns recent project paths into numbered menu texts. Base names come from splitting the path by
 * hand on both separators; the file name and suffix come from QFileInfo.
 */
#include "src/views/Shell/RecentFileEntries.h"

#include "src/data/Project/ProjectDefinition.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace quanvel {

namespace {

// Both separators count: a list written on another system keeps its own.
QString lastComponent(const QString& path)
{
    // With neither separator found, the index is -1 and the whole path is kept; "C:\a/b\Hall.at"
    // gives "Hall.at".
    const int cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

QString withoutLastSection(const QString& name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // A name with no dot gives an empty string, not the name itself; "a.b.at" gives "a.b".
    return dot < 0 ? QString() : name.left(dot);
}

} // namespace

QString fileBaseName(const QString& path)
{
    return withoutLastSection(lastComponent(path));
}

QVector<RecentFileEntry> recentFileMenuEntries(const QStringList& paths, int maxNameLength)
{
    QVector<RecentFileEntry> entries;
    // At most four entries are made; fewer paths give fewer entries.
    const int count = std::min(4, int(paths.size()));
    for (int i = 0; i < count; ++i) {
        const QString& path = paths.at(i);
        const QFileInfo info(path);
        const QString base = withoutLastSection(lastComponent(path));
        const QString number = QString::number(i + 1);
        const QString full = QStringLiteral("&%1: %2").arg(number, info.fileName());
        const QString shortened =
            QStringLiteral("&%1: %2").arg(number, base.left(std::max(0, maxNameLength)) + QStringLiteral("...") + info.suffix());
        // The limit is compared against the whole text, prefix included. The shortened form is
        // used only when it is strictly shorter, so a short base name keeps its full text even
        // when that text exceeds the limit.
        const bool cut = full.size() > maxNameLength && shortened.size() < full.size();
        entries.append({cut ? shortened : full, info.fileName()});
    }
    return entries;
}

QVector<RecentFileEntry> recentFileMenuEntries(int maxNameLength)
{
    return recentFileMenuEntries(ProjectDefinition::instance().recentFiles(), maxNameLength);
}

} // namespace quanvel
