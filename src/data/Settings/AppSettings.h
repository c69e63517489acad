#pragma once

#include "src/data/Settings/LoggingSettings.h"
#include "src/data/Settings/UiSettings.h"
#include "src/data/Settings/UnitSettings.h"
#include "src/data/Settings/WindowSettings.h"

#include <QObject>
#include <QString>

#include <memory>

namespace quanvel {

// The per-user settings of the application, kept in "Settings.xml" in the
// application-data folder: window placement, logging, user interface, units.
// Every change of the user-interface or unit settings and every stored window
// placement is saved at once. User-interface thread only.
class AppSettings : public QObject
{
    Q_OBJECT

public:
    // The process-wide settings; the first call loads "Settings.xml".
    static AppSettings& instance();

    // Loads "Settings.xml". The application uses instance(); a separate object
    // reads and writes the same file.
    AppSettings();
    ~AppSettings() override;

    // "Settings.xml" in the application-data folder.
    static QString filePath();

public slots:
    // Stores the entry under its object name and saves the file.
    void SetWindowSettings(WindowSettings location);
    // The stored entry, or the default entry (empty object name) when none is stored.
    WindowSettings GetWindowSettings(QString objName) const;
    // Erases the entry without saving.
    void RemoveWindowSettings(QString objName);

    UnitSettings* GetUnitSettings() const;
    LoggingSettings* GetLoggingSettings() const;
    UiSettings* GetUiSettings() const;

    // Reads the file again, on top of what is held.
    void Load();

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace quanvel
