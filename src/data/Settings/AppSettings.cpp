/*
 * Keeps the application settings in one process-wide instance. The file is read from Settings.xml
 * in the writable app-data folder when the instance is built, and the whole file is rewritten from
 * memory on each save. Impl holds the window placements and the unit, logging and UI sections.
 * Load reads them key by key, logging each failure and keeping the current value. Changes to units
 * or UI settings save through their settingsChanged signals, and SetWindowSettings saves directly.
 * The loading flag stops any save from starting while Load runs.
 */
#include "src/data/Settings/AppSettings.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/HierarchicalFile.h"
#include "src/data/Logging/TidewellLogger.h"

#include <QDir>
#include <QScopedValueRollback>
#include <QStandardPaths>

#include <map>
#include <new>

namespace quanvel {

namespace {

const char* const kSourceFile = "src/data/Settings/AppSettings";

// The windows whose placement is restored at start.
const QString kWindowNames[] = {QStringLiteral("quanvel__MainWindow"), QStringLiteral("quanvel__SettingsPage"),
                                QStringLiteral("quanvel__AboutDialog")};

void logError(const QString& message)
{
    TidewellLogger::instance().log(LogLevel::Error, message);
}

QString appDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// An element the writer could not create is reported as an allocation failure.
std::shared_ptr<HierarchicalFileElement> created(std::shared_ptr<HierarchicalFileElement> element,
                                                 const char* function, int line)
{
    // Throwing abandons the file being built in Save, so nothing is written. The exception reaches
    // whoever asked for the save.
    if (!element) {
        const std::bad_alloc error;
        TidewellLogger::instance().logException(error, kSourceFile, function, line);
        throw error;
    }
    return element;
}

void AddKeyValue(const QString& key, const QString& value, HierarchicalFileElement& parent)
{
    // The function name and number passed here are what logException records for a failed child.
    created(parent.addChild(key), "AddKeyValue", 191)->setText(value);
}

// Reads one key of a section: the text of its first element, or null (logged)
// when the element is missing.
std::shared_ptr<HierarchicalFileElement> findKey(const HierarchicalFileElement& section, const QString& key)
{
    // Only the first element with this tag is read; any later duplicates are ignored.
    auto element = section.firstChild(key);
    if (!element)
        logError(QStringLiteral("Unable to find %1 key in settings").arg(key));
    return element;
}

bool readText(const HierarchicalFileElement& section, const QString& key, QString& value)
{
    const auto element = findKey(section, key);
    if (!element)
        return false;
    value = element->text();
    return true;
}

void logParseError(const QString& key, const QString& text, const char* what)
{
    logError(QStringLiteral("Unable to parse settings %1 value %2 as %3").arg(key, text, QLatin1String(what)));
}

bool readInt(const HierarchicalFileElement& section, const QString& key, int& value)
{
    QString text;
    if (!readText(section, key, text))
        return false;
    bool ok = false;
    // The text is parsed in base 10, so "0x1F" fails and is logged, while "010" reads as 10.
    const int read = text.toInt(&ok, 10);
    if (!ok) {
        logParseError(key, text, "integer");
        return false;
    }
    value = read;
    return true;
}

bool readBool(const HierarchicalFileElement& section, const QString& key, bool& value)
{
    QString text;
    if (!readText(section, key, text))
        return false;
    // The match ignores case, so "TRUE" and "False" are accepted, while "1" or "yes" is logged and
    // refused.
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        value = true;
    else if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        value = false;
    else {
        logParseError(key, text, "bool");
        return false;
    }
    return true;
}

// Reads an enumeration key through its text conversion.
template <typename Value, typename Parse>
bool readEnum(const HierarchicalFileElement& section, const QString& key, const char* what, Parse parse,
              Value& value)
{
    QString text;
    if (!readText(section, key, text))
        return false;
    // Callers apply the value only when this returns true, so a failed parse leaves their setting
    // as it was.
    if (!parse(text, &value)) {
        logParseError(key, text, what);
        return false;
    }
    return true;
}

} // namespace

class AppSettings::Impl
{
public:
    void Load();
    void Save();

    // Entries are keyed by window object name. Each load fills one entry for every name in
    // kWindowNames.
    std::map<QString, WindowSettings> windows;
    UnitSettings units;
    LoggingSettings logging;
    UiSettings ui;
    // While this is set, Save returns without writing anything.
    bool loading = false;

private:
    void loadWindows(const HierarchicalFileElement& root);
    void loadLogging(const HierarchicalFileElement& section);
    void loadUi(const HierarchicalFileElement& section);
    void loadUnits(const HierarchicalFileElement& section);
};

void AppSettings::Impl::Load()
{
    // The rollback clears the flag on every return, the early ones included. Setters called while
    // reading may emit settingsChanged, and without the flag that would write a half-read file
    // back to disk.
    const QScopedValueRollback<bool> loadingFlag(loading, true);

    // If the file cannot be read, every setting keeps its current value, which means the defaults
    // at start-up.
    const auto file = HierarchicalFile::load(AppSettings::filePath());
    if (!file) {
        logError(QStringLiteral("Unable to read settings file"));
        return;
    }
    const auto root = file->rootElement();
    // With the wrong root tag nothing at all is read.
    if (root->tagName() != QLatin1String("Settings")) {
        logError(QStringLiteral("Unable to find %1 element in settings").arg(QStringLiteral("Settings")));
        return;
    }
    // A missing section is skipped silently. A missing key inside a present section is logged by
    // findKey.
    loadWindows(*root);
    if (const auto section = root->firstChild(QStringLiteral("Logging")))
        loadLogging(*section);
    if (const auto section = root->firstChild(QStringLiteral("UI")))
        loadUi(*section);
    if (const auto section = root->firstChild(QStringLiteral("Units")))
        loadUnits(*section);
}

void AppSettings::Impl::loadWindows(const HierarchicalFileElement& root)
{
    for (const QString& name : kWindowNames) {
        // Each listed window gets an entry even when the file has no element for it: a default
        // placement carrying only its object name. Save therefore always writes all listed
        // windows.
        WindowSettings entry;
        entry.setObjectName(name);
        if (const auto element = root.firstChild(name)) {
            // One variable is reused for all four integers; each setter runs only after its own
            // read succeeds.
            int number = 0;
            if (readInt(*element, QStringLiteral("ScreenNumber"), number))
                entry.setScreenNumber(number);
            QString config;
            if (readText(*element, QStringLiteral("ScreenConfig"), config))
                entry.setScreenConfig(config);
            if (readInt(*element, QStringLiteral("ScreenXPosition"), number))
                entry.setXPosition(number);
            if (readInt(*element, QStringLiteral("ScreenYPosition"), number))
                entry.setYPosition(number);
            bool maximized = false;
            if (readBool(*element, QStringLiteral("ScreenIsMaximized"), maximized))
                entry.setMaximized(maximized);
        }
        // This replaces any entry of the same name, so reloading drops in-memory changes for the
        // listed windows.
        windows[name] = entry;
    }
}

void AppSettings::Impl::loadLogging(const HierarchicalFileElement& section)
{
    QString path;
    if (readText(section, QStringLiteral("LoggingPath"), path))
        logging.setLogFilePath(path);
    int filesToKeep = 0;
    if (readInt(section, QStringLiteral("LogFilesToKeep"), filesToKeep))
        logging.setLogFilesToKeep(filesToKeep);
    bool windowEnabled = false;
    if (readBool(section, QStringLiteral("LogWindowEnabled"), windowEnabled))
        logging.setLoggingWindowEnabled(windowEnabled);
    // Any name outside the five, the empty one included, is "off".
    QString level;
    if (readText(section, QStringLiteral("LogLevel"), level))
        logging.setLoggingLevel(ParseLogLevel(level.toUtf8().constData()));
}

void AppSettings::Impl::loadUi(const HierarchicalFileElement& section)
{
    // This starting value is never applied; the setter runs only when the key reads and parses.
    UiTypes::UiTheme theme = UiTypes::Day;
    if (readEnum(section, QStringLiteral("Theme"), "theme", UiThemeFromString, theme))
        ui.setTheme(theme);
    UiTypes::ToolbarPosition position = UiTypes::Top;
    if (readEnum(section, QStringLiteral("ToolbarPosition"), "toolbar position", ToolbarPositionFromString,
                 position))
        ui.setToolbarPosition(position);
}

void AppSettings::Impl::loadUnits(const HierarchicalFileElement& section)
{
    MeasurementType measurement = Metric;
    if (readEnum(section, QStringLiteral("Measurement"), "measurement units", MeasurementTypeFromString,
                 measurement))
        units.setMeasurementUnits(measurement);
    TemperatureType temperature = Celsius;
    if (readEnum(section, QStringLiteral("Temperature"), "temperature units", TemperatureTypeFromString,
                 temperature))
        units.setTemperatureUnits(temperature);
}

void AppSettings::Impl::Save()
{
    if (loading)
        return;
    const QString folder = appDataFolder();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        logError(QStringLiteral("Unable to create folder %1 for settings file").arg(folder));
        return;
    }

    HierarchicalFile file;
    const auto root = created(file.createRoot(QStringLiteral("Settings")), "Save", 138);
    // Load does not read the Version attribute.
    root->setAttribute(QStringLiteral("Version"), QStringLiteral("1"));

    // The map orders windows by object name, so the file lists them in that order.
    for (const auto& [name, entry] : windows) {
        // An object name that cannot be a tag would cost the whole file; the
        // entry is left out (and kept in memory) instead.
        if (!HierarchicalFileElement::isValidTag(entry.getObjectName())) {
            logError(QStringLiteral("Unable to save settings of window %1").arg(entry.getObjectName()));
            continue;
        }
        const auto window = created(root->addChild(entry.getObjectName()), "Save", 138);
        AddKeyValue(QStringLiteral("ScreenNumber"), QString::number(entry.getScreenNumber()), *window);
        AddKeyValue(QStringLiteral("ScreenConfig"), entry.getScreenConfig(), *window);
        AddKeyValue(QStringLiteral("ScreenXPosition"), QString::number(entry.getXPosition()), *window);
        AddKeyValue(QStringLiteral("ScreenYPosition"), QString::number(entry.getYPosition()), *window);
        AddKeyValue(QStringLiteral("ScreenIsMaximized"), boolText(entry.isMaximized()), *window);
    }

    // Every section is created through created, so a child that cannot be added throws rather than
    // being skipped.
    const auto addSection = [&root](const QString& tag) { return created(root->addChild(tag), "Save", 138); };
    const auto loggingSection = addSection(QStringLiteral("Logging"));
    AddKeyValue(QStringLiteral("LoggingPath"), logging.getLogFilePath(), *loggingSection);
    AddKeyValue(QStringLiteral("LogFilesToKeep"), QString::number(logging.getLogFilesToKeep()), *loggingSection);
    AddKeyValue(QStringLiteral("LogLevel"), QString::fromLatin1(LogLevelName(logging.getLoggingLevel())),
                *loggingSection);
    AddKeyValue(QStringLiteral("LogWindowEnabled"), boolText(logging.getLoggingWindowEnabled()), *loggingSection);

    const auto uiSection = addSection(QStringLiteral("UI"));
    AddKeyValue(QStringLiteral("ToolbarPosition"), ToolbarPositionToString(ui.getToolbarPosition()), *uiSection);
    AddKeyValue(QStringLiteral("Theme"), UiThemeToString(ui.getTheme()), *uiSection);

    const auto unitsSection = addSection(QStringLiteral("Units"));
    AddKeyValue(QStringLiteral("Measurement"), MeasurementTypeToString(units.getMeasurementUnits()), *unitsSection);
    AddKeyValue(QStringLiteral("Temperature"), TemperatureTypeToString(units.getTemperatureUnits()), *unitsSection);

    // A failed write is only logged; the values in memory stay as they are.
    if (!file.save(AppSettings::filePath()))
        logError(QStringLiteral("Unable to write settings file"));
}

AppSettings& AppSettings::instance()
{
    // The instance is built, and the file loaded, on the first call.
    static AppSettings settings;
    return settings;
}

AppSettings::AppSettings() : m_impl(std::make_unique<Impl>())
{
    CheckAlloc(m_impl);
    // Load runs before the signals are connected, so settingsChanged emitted during the first load
    // cannot trigger a save. Logging settings have no connection, so their changes reach the file
    // only with some other save.
    m_impl->Load();
    connect(&m_impl->units, &UnitSettings::settingsChanged, this, [this] { m_impl->Save(); });
    connect(&m_impl->ui, &UiSettings::settingsChanged, this, [this] { m_impl->Save(); });
}

AppSettings::~AppSettings() = default;

QString AppSettings::filePath()
{
    return appDataFolder() + QDir::separator() + QStringLiteral("Settings.xml");
}

void AppSettings::SetWindowSettings(WindowSettings location)
{
    // This replaces any entry with the same object name and writes the file at once.
    m_impl->windows[location.getObjectName()] = location;
    m_impl->Save();
}

WindowSettings AppSettings::GetWindowSettings(QString objName) const
{
    const auto it = m_impl->windows.find(objName);
    // An unknown name returns a default WindowSettings without adding it to the map.
    return it == m_impl->windows.end() ? WindowSettings() : it->second;
}

void AppSettings::RemoveWindowSettings(QString objName)
{
    // This does not save. The entry leaves the file only at the next save, and a listed window
    // comes back as a default entry on the next Load.
    m_impl->windows.erase(objName);
}

UnitSettings* AppSettings::GetUnitSettings() const
{
    // The returned pointers stay valid as long as the instance does. Unit and UI changes made
    // through them are saved by their signals.
    return &m_impl->units;
}

LoggingSettings* AppSettings::GetLoggingSettings() const
{
    return &m_impl->logging;
}

UiSettings* AppSettings::GetUiSettings() const
{
    return &m_impl->ui;
}

void AppSettings::Load()
{
    // A reload does not reset anything first, so keys missing from the file keep their current
    // values.
    m_impl->Load();
}

} // namespace quanvel
