#pragma once

// The one open project: its settings, its venue, its file name and whether it
// has unsaved changes. Loads and saves ".at" project files, keeps the list of
// recent projects and exports the beam-steered arrays for EASE.

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace quanvel {

class ProjectSettings;
class Venue;

class ProjectDefinition : public QObject
{
    Q_OBJECT

public:
    static ProjectDefinition& instance();

    ProjectSettings& settings() const;
    Venue& venue() const;
    QString fileName() const;
    bool isModified() const;
    // Marks the project modified without telling anyone.
    void setModified();

    // Untitled, default settings, clean undo stack; modified only when
    // markDirty. The venue tree is left to its owners.
    void clear(bool markDirty);
    // On failure the project is left untitled, unmodified, with default
    // settings and an empty venue, and the file is taken off the recent list.
    bool load(const QString& path);
    // Why the last load failed: what the readers logged at error level, in
    // order; empty after a load that succeeded.
    QStringList loadFailureReasons() const;
    // The file name changes only once the file has been written; a save that
    // fails leaves the file on disk as it was and the project modified.
    bool saveAs(const QString& path);
    bool save();
    // Why the last save failed, with the system's reason: what the writers
    // logged at error level, in order; empty after a save that succeeded.
    QStringList saveFailureReasons() const;

    // Existing files of the recent-project list, newest first.
    QStringList recentFiles() const;
    void addRecentFile(const QString& path);
    void removeRecentFile(const QString& path);

    // One ".xglc" file per beam-steered array of the venue, named
    // folder/name-<array name>.xglc; true when there was at least one and
    // every export succeeded.
    bool exportEaseData(const QString& name, const QString& folder);

signals:
    void fileNameChanged();
    void fileModifiedChanged();
    void recentFilesChanged();

private:
    ProjectDefinition();
    ~ProjectDefinition() override;

    class Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace quanvel
