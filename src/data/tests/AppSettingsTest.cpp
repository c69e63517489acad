/*
 * Exercises AppSettings through its real settings file in the application data folder. Each test
 * starts and ends with that folder deleted. A test may write an XML file by hand with the string
 * builders below, then constructs AppSettings, which reads the file as it is built, under a
 * LogCapture. It then checks the loaded values and the exact log lines. Saving is observed by
 * reading the file after setters run: changed UI, unit and window settings save, while loading,
 * logging setters and window removal do not. Bad, missing or unwritable files fall back to
 * defaults and are logged, not thrown.
 */
#include "src/data/Settings/AppSettings.h"
#include "testing/LogCapture.h"
#include "testing/QtPrint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace quanvel;

namespace {

// Object names of three windows. After any successful load an entry exists for each of them, even
// when the file lacks its element. That is why they appear in files saved after a load, while with
// no file the lookup of kMain finds nothing and its object name reads empty.
const QString kMain = QStringLiteral("quanvel__MainWindow");
const QString kSettingsPage = QStringLiteral("quanvel__SettingsPage");
const QString kAbout = QStringLiteral("quanvel__AboutDialog");

// Gives an empty array when the file cannot be opened, so a missing file compares as empty
// contents instead of stopping the test here.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A settings file with the given body inside <Settings Version="1">.
QByteArray settingsXml(const QByteArray& body)
{
    // The root carries Version="1"; VersionAndUnknownElementsDoNotMatter shows the number is not
    // checked on load.
    return "<Settings Version=\"1\">\n" + body + "</Settings>\n";
}

// The defaults are a valid file count, a path and the window switched off, so a case can vary one
// value at a time; for example loggingXml("error", "ten") leaves only LogFilesToKeep unparsable.
QByteArray loggingXml(const QByteArray& level, const QByteArray& filesToKeep = "10",
                      const QByteArray& path = "/var/tmp/logs", const QByteArray& window = "false")
{
    return "<Logging><LoggingPath>" + path + "</LoggingPath><LogFilesToKeep>" + filesToKeep
        + "</LogFilesToKeep><LogLevel>" + level + "</LogLevel><LogWindowEnabled>" + window
        + "</LogWindowEnabled></Logging>\n";
}

// Toolbar comes before theme, the order the saved file uses.
QByteArray uiXml(const QByteArray& toolbar, const QByteArray& theme)
{
    return "<UI><ToolbarPosition>" + toolbar + "</ToolbarPosition><Theme>" + theme + "</Theme></UI>\n";
}

QByteArray unitsXml(const QByteArray& measurement, const QByteArray& temperature)
{
    return "<Units><Measurement>" + measurement + "</Measurement><Temperature>" + temperature
        + "</Temperature></Units>\n";
}

// The element tag is the window's object name itself, as in the saved file, and all five values go
// in as raw text so cases can feed ones that do not parse.
QByteArray windowXml(const QString& name, const QByteArray& number, const QByteArray& config,
                     const QByteArray& x, const QByteArray& y, const QByteArray& maximized)
{
    const QByteArray tag = name.toUtf8();
    return "<" + tag + "><ScreenNumber>" + number + "</ScreenNumber><ScreenConfig>" + config
        + "</ScreenConfig><ScreenXPosition>" + x + "</ScreenXPosition><ScreenYPosition>" + y
        + "</ScreenYPosition><ScreenIsMaximized>" + maximized + "</ScreenIsMaximized></" + tag + ">\n";
}

// Deleting the folder before and after each test means the only file a test sees is one it wrote
// or one AppSettings saved during it.
class AppSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { removeAll(); }
    void TearDown() override { removeAll(); }

    static void removeAll()
    {
        QDir folder(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
        folder.removeRecursively();
        QFile::remove(folder.path()); // in case a test left a plain file there
    }

    // An ASSERT failure here returns from this helper only; gtest still records it as fatal, but
    // the calling test runs on.
    static void writeSettings(const QByteArray& xml)
    {
        // The folder must be made first because removeAll deleted it.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(AppSettings::filePath()).path()));
        QFile file(AppSettings::filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(xml), xml.size());
    }
};

} // namespace

TEST_F(AppSettingsTest, SettingsFileIsInTheApplicationDataFolder)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // The expected path joins the folder and Settings.xml with QDir's native separator, so the
    // comparison must use the same separator.
    EXPECT_EQ(AppSettings::filePath(), folder + QDir::separator() + QStringLiteral("Settings.xml"));
    // The tests run in Qt's test mode, away from the user's own settings.
    EXPECT_TRUE(folder.contains(QStringLiteral(".qttest"))) << folder.toStdString();
}

// With no file, construction logs exactly these two lines, and every value keeps its default.
TEST_F(AppSettingsTest, MissingFileGivesDefaults)
{
    test::LogCapture log;
    AppSettings settings;
    EXPECT_EQ(log.texts(), (std::vector<std::string>{
                               "Unable to open " + AppSettings::filePath().toStdString() + " for reading",
                               "Unable to read settings file"}));

    EXPECT_EQ(settings.GetUiSettings()->getTheme(), UiTypes::Day);
    EXPECT_EQ(settings.GetUiSettings()->getToolbarPosition(), UiTypes::Top);
    EXPECT_EQ(settings.GetUnitSettings()->getMeasurementUnits(), Metric);
    EXPECT_EQ(settings.GetUnitSettings()->getTemperatureUnits(), Celsius);
    const LoggingSettings* logging = settings.GetLoggingSettings();
    // Level 4 is the default level; SavedFileLayout shows it written as error.
    EXPECT_EQ(logging->getLoggingLevel(), 4);
    EXPECT_EQ(logging->getLogFilesToKeep(), 10);
    EXPECT_FALSE(logging->getLoggingWindowEnabled());
    EXPECT_EQ(logging->getLogFilePath(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                             + QDir::separator() + QStringLiteral("Logs"));

    // No entry exists for kMain, so the lookup returns a default WindowSettings whose object name
    // is empty rather than kMain.
    const WindowSettings window = settings.GetWindowSettings(kMain);
    EXPECT_EQ(window.getObjectName(), QString(""));
    EXPECT_EQ(window.getScreenNumber(), 0);
    EXPECT_EQ(window.getScreenConfig(), QString(""));
    EXPECT_EQ(window.getXPosition(), -1);
    EXPECT_EQ(window.getYPosition(), -1);
    EXPECT_TRUE(window.isMaximized());
    EXPECT_FALSE(QFile::exists(AppSettings::filePath())); // loading writes nothing
}

// A well-formed file whose root is not Settings is dropped as a whole: the UI block inside is
// ignored, and no window entries are created, unlike after a successful load.
TEST_F(AppSettingsTest, WrongRootGivesDefaults)
{
    writeSettings("<Config>" + uiXml("Right", "Night") + "</Config>");
    test::LogCapture log;
    AppSettings settings;
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Unable to find Settings element in settings"});
    EXPECT_EQ(settings.GetUiSettings()->getTheme(), UiTypes::Day);
    EXPECT_EQ(settings.GetWindowSettings(kMain).getObjectName(), QString(""));
}

TEST_F(AppSettingsTest, MalformedFileGivesDefaults)
{
    // Theme is never closed, so the parse fails; only the start of the first message is compared
    // because the parser's own error text follows the path.
    writeSettings("<Settings><UI><Theme>Night</UI></Settings>");
    test::LogCapture log;
    AppSettings settings;
    const std::vector<std::string> texts = log.texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].rfind("Unable to parse " + AppSettings::filePath().toStdString(), 0), 0u) << texts[0];
    EXPECT_EQ(texts[1], "Unable to read settings file");
    EXPECT_EQ(settings.GetUiSettings()->getTheme(), UiTypes::Day);
}

TEST_F(AppSettingsTest, DeeplyNestedFileGivesDefaultsInsteadOfACrash)
{
    // Read at every start: a file that crashed the parser would crash every start.
    QByteArray deep;
    // 20000 unclosed Theme tags go far past the 32 levels the loader allows. The valid UI block
    // placed before them is still not applied, because a failed parse discards the whole file.
    for (int i = 0; i < 20000; ++i)
        deep += "<Theme>";
    writeSettings(settingsXml(uiXml("Right", "Night") + deep));
    test::LogCapture log;
    AppSettings settings;
    const std::vector<std::string> texts = log.texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].rfind("Unable to parse " + AppSettings::filePath().toStdString()
                                 + " - elements nested deeper than 32 levels - line ",
                             0),
              0u)
        << texts[0];
    EXPECT_EQ(texts[1], "Unable to read settings file");
    EXPECT_EQ(settings.GetUiSettings()->getTheme(), UiTypes::Day);
}

// The first object saves on each change and is destroyed before the second one reads the file, so
// every value must survive one write and one read.
TEST_F(AppSettingsTest, RoundTripThroughTheFile)
{
    {
        AppSettings settings;
        WindowSettings main;
        main.setObjectName(kMain);
        // Negative screen number and positions show that values are stored as given, not clamped
        // or replaced by the -1 default.
        main.setScreenNumber(-1);
        main.setScreenConfig(QStringLiteral("1920x1080@0,0;2560x1440@1920,0"));
        main.setXPosition(-1700);
        main.setYPosition(-20);
        main.setMaximized(false);
        settings.SetWindowSettings(main);
        settings.GetUiSettings()->setTheme(UiTypes::Night);
        settings.GetUiSettings()->setToolbarPosition(UiTypes::Right);
        settings.GetUnitSettings()->setMeasurementUnits(Imperial);
        settings.GetUnitSettings()->setTemperatureUnits(Fahrenheit);
    }
    test::LogCapture log;
    AppSettings settings;
    // front() on the empty vector is never evaluated on success, because gtest builds the streamed
    // message only when the expectation fails.
    EXPECT_TRUE(log.texts().empty()) << log.texts().front();
    const WindowSettings main = settings.GetWindowSettings(kMain);
    EXPECT_EQ(main.getObjectName(), kMain);
    EXPECT_EQ(main.getScreenNumber(), -1);
    EXPECT_EQ(main.getScreenConfig(), QStringLiteral("1920x1080@0,0;2560x1440@1920,0"));
    EXPECT_EQ(main.getXPosition(), -1700);
    EXPECT_EQ(main.getYPosition(), -20);
    EXPECT_FALSE(main.isMaximized());
    EXPECT_EQ(settings.GetUiSettings()->getTheme(), UiTypes::Night);
    EXPECT_EQ(settings.GetUiSettings()->getToolbarPosition(), UiTypes::Right);
    EXPECT_EQ(settings.GetUnitSettings()->getMeasurementUnits(), Imperial);
    EXPECT_EQ(settings.GetUnitSettings()->getTemperatureUnits(), Fahrenheit);
    // Windows that were never stored get default entries under their names.
    EXPECT_EQ(settings.GetWindowSettings(kAbout).getObjectName(), kAbout);
    EXPECT_TRUE(settings.GetWindowSettings(kAbout).isMaximized());
}

// No file was ever loaded, so the saved file holds only the stored window, then the Logging, UI
// and Units blocks, indented four spaces per level, and none of the three default window names.
TEST_F(AppSettingsTest, SavedFileLayout)
{
    AppSettings settings;
    // A fixed path replaces the default, which lies under the machine's data folder, so the
    // expected text is the same everywhere.
    settings.GetLoggingSettings()->setLogFilePath(QStringLiteral("/logs"));
    WindowSettings other;
    other.setObjectName(QStringLiteral("quanvel__Extra"));
    settings.SetWindowSettings(other);
    // Levels are written in lower case and temperature as a single letter; reading ignores case,
    // as ValueTextsLoadOrAreReported shows.
    const QByteArray expected =
        "<Settings Version=\"1\">\n"
        "    <quanvel__Extra>\n"
        "        <ScreenNumber>0</ScreenNumber>\n"
        "        <ScreenConfig></ScreenConfig>\n"
        "        <ScreenXPosition>-1</ScreenXPosition>\n"
        "        <ScreenYPosition>-1</ScreenYPosition>\n"
        "        <ScreenIsMaximized>true</ScreenIsMaximized>\n"
        "    </quanvel__Extra>\n"
        "    <Logging>\n"
        "        <LoggingPath>/logs</LoggingPath>\n"
        "        <LogFilesToKeep>10</LogFilesToKeep>\n"
        "        <LogLevel>error</LogLevel>\n"
        "        <LogWindowEnabled>false</LogWindowEnabled>\n"
        "    </Logging>\n"
        "    <UI>\n"
        "        <ToolbarPosition>Top</ToolbarPosition>\n"
        "        <Theme>Day</Theme>\n"
        "    </UI>\n"
        "    <Units>\n"
        "        <Measurement>Metric</Measurement>\n"
        "        <Temperature>C</Temperature>\n"
        "    </Units>\n"
        "</Settings>\n";
    EXPECT_EQ(readFile(AppSettings::filePath()), expected);
}

// Every held window is saved as its own element, sorted by name (Aardvark before AboutDialog).
// Only the three known names are read back, so the extra window returns with the default X
// position of -1.
TEST_F(AppSettingsTest, OtherWindowNamesAreSavedInOrderButNotReadBack)
{
    // An empty but valid file is loaded first, so the three known window entries exist and are
    // written with the extra one.
    writeSettings(settingsXml(""));
    {
        AppSettings settings;
        WindowSettings extra;
        extra.setObjectName(QStringLiteral("quanvel__Aardvark"));
        extra.setXPosition(5);
        settings.SetWindowSettings(extra);
        const QByteArray saved = readFile(AppSettings::filePath());
        const int aardvark = saved.indexOf("<quanvel__Aardvark>");
        const int about = saved.indexOf("<quanvel__AboutDialog>");
        const int main = saved.indexOf("<quanvel__MainWindow>");
        const int page = saved.indexOf("<quanvel__SettingsPage>");
        // Byte offsets of each opening tag; all must be found and must increase in name order.
        EXPECT_TRUE(aardvark >= 0 && aardvark < about && about < main && main < page) << saved.toStdString();
    }
    AppSettings settings;
    EXPECT_EQ(settings.GetWindowSettings(QStringLiteral("quanvel__Aardvark")).getXPosition(), -1);
    EXPECT_EQ(settings.GetWindowSettings(kAbout).getObjectName(), kAbout);
}

// A window whose object name cannot be a tag must not cost the whole file.
TEST_F(AppSettingsTest, WindowNamesThatCannotBeTagsAreLeftOutOfTheFile)
{
    {
        AppSettings settings;
        WindowSettings main;
        main.setObjectName(kMain);
        main.setXPosition(33);
        settings.SetWindowSettings(main);
        test::LogCapture log;
        // None of these can be an XML tag name: one has a space, one has no characters, one starts
        // with a digit.
        for (const QString& name : {QStringLiteral("my window"), QString(), QStringLiteral("2nd")}) {
            WindowSettings odd;
            odd.setObjectName(name);
            odd.setXPosition(7);
            EXPECT_NO_THROW(settings.SetWindowSettings(odd)) << name.toStdString();
            // The entry is kept in memory under its name even though no save can write it.
            EXPECT_EQ(settings.GetWindowSettings(name).getXPosition(), 7) << name.toStdString();
        }
        EXPECT_NO_THROW(settings.GetUiSettings()->setTheme(UiTypes::Night));
        const std::vector<std::string> texts = log.texts();
        // Each save logs one line for each unsavable entry held at that moment: 1 after the first
        // name, 2 after the second, 3 after the third and 3 for the theme change. That makes 9
        // lines, with my window in all four saves.
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "Unable to save settings of window my window"), 4);
        // Every save reports each such entry again, in name order.
        ASSERT_EQ(texts.size(), 9u);
        EXPECT_EQ(std::vector<std::string>(texts.end() - 3, texts.end()),
                  (std::vector<std::string>{"Unable to save settings of window ",
                                            "Unable to save settings of window 2nd",
                                            "Unable to save settings of window my window"}));
    }
    test::LogCapture log;
    AppSettings settings;
    // The reload logs nothing, so the good window and the theme reached a valid file despite the
    // skipped names.
    EXPECT_TRUE(log.texts().empty()) << log.texts().front();
    EXPECT_EQ(settings.GetUiSettings()->getTheme(), UiTypes::Night);
    EXPECT_EQ(settings.GetWindowSettings(kMain).getXPosition(), 33);
}

// RemoveWindowSettings drops the entry from memory only; the file keeps the window until the next
// save.
TEST_F(AppSettingsTest, RemoveWindowSettingsDoesNotSave)
{
    AppSettings settings;
    WindowSettings main;
    main.setObjectName(kMain);
    main.setXPosition(12);
    settings.SetWindowSettings(main);
    const QByteArray before = readFile(AppSettings::filePath());
    settings.RemoveWindowSettings(kMain);
    // After removal the lookup falls back to a default entry with an empty name, as when nothing
    // was loaded.
    EXPECT_EQ(settings.GetWindowSettings(kMain).getObjectName(), QString(""));
    EXPECT_EQ(readFile(AppSettings::filePath()), before);
}

// One value text per case: what it loads as, and the message it logs.
TEST_F(AppSettingsTest, ValueTextsLoadOrAreReported)
{
    // A body placed inside Settings, a check on the loaded object, and the exact log lines, which
    // are empty when the text is accepted.
    struct Case
    {
        QByteArray body;
        std::function<bool(AppSettings&)> check;
        std::vector<std::string> messages;
    };
    // These factories return checks that compare one loaded value, so each case line states only
    // the value it expects.
    const auto theme = [](UiTypes::UiTheme t) {
        return [t](AppSettings& s) { return s.GetUiSettings()->getTheme() == t; };
    };
    const auto toolbar = [](UiTypes::ToolbarPosition p) {
        return [p](AppSettings& s) { return s.GetUiSettings()->getToolbarPosition() == p; };
    };
    const auto level = [](int l) { return [l](AppSettings& s) { return s.GetLoggingSettings()->getLoggingLevel() == l; }; };
    const auto keep = [](int n) { return [n](AppSettings& s) { return s.GetLoggingSettings()->getLogFilesToKeep() == n; }; };
    const auto window = [](std::function<bool(const WindowSettings&)> test) {
        return [test](AppSettings& s) { return test(s.GetWindowSettings(kMain)); };
    };
    // Matching ignores case (night, NIGHT, right, imperial, f, TRUE). Unknown text keeps the
    // default and logs the key with its value. A missing key is logged, but the other keys in its
    // block still load, as the UI body without ToolbarPosition shows.
    const Case cases[] = {
        {uiXml("Top", "night"), theme(UiTypes::Night), {}},
        {uiXml("Top", "NIGHT"), theme(UiTypes::Night), {}},
        {uiXml("Top", "Dusk"), theme(UiTypes::Day), {"Unable to parse settings Theme value Dusk as theme"}},
        {uiXml("Top", ""), theme(UiTypes::Day), {"Unable to parse settings Theme value  as theme"}},
        {uiXml("right", "Day"), toolbar(UiTypes::Right), {}},
        {uiXml("Left", "Day"), toolbar(UiTypes::Top),
         {"Unable to parse settings ToolbarPosition value Left as toolbar position"}},
        {"<UI><Theme>Night</Theme></UI>", theme(UiTypes::Night),
         {"Unable to find ToolbarPosition key in settings"}},
        {unitsXml("imperial", "f"),
         [](AppSettings& s) {
             return s.GetUnitSettings()->getMeasurementUnits() == Imperial
                 && s.GetUnitSettings()->getTemperatureUnits() == Fahrenheit;
         },
         {}},
        {unitsXml("SI", "K"),
         [](AppSettings& s) {
             return s.GetUnitSettings()->getMeasurementUnits() == Metric
                 && s.GetUnitSettings()->getTemperatureUnits() == Celsius;
         },
         {"Unable to parse settings Measurement value SI as measurement units",
          "Unable to parse settings Temperature value K as temperature units"}},
        {loggingXml("Debug"), level(1), {}},
        {loggingXml("off"), level(0), {}},
        {loggingXml("WARNING"), level(3), {}},
        // A name outside the five, the empty one included, switches logging off without a message.
        {loggingXml("verbose"), level(0), {}},
        {loggingXml(""), level(0), {}},
        {loggingXml("error", "3"), keep(3), {}},
        {loggingXml("error", "ten"), keep(10), {"Unable to parse settings LogFilesToKeep value ten as integer"}},
        {loggingXml("error", ""), keep(10), {"Unable to parse settings LogFilesToKeep value  as integer"}},
        {loggingXml("error", "10", ""),
         [](AppSettings& s) { return s.GetLoggingSettings()->getLogFilePath() == QString(""); }, {}},
        {loggingXml("error", "10", "/x", "TRUE"),
         [](AppSettings& s) { return s.GetLoggingSettings()->getLoggingWindowEnabled(); }, {}},
        {loggingXml("error", "10", "/x", "yes"),
         [](AppSettings& s) { return !s.GetLoggingSettings()->getLoggingWindowEnabled(); },
         {"Unable to parse settings LogWindowEnabled value yes as bool"}},
        {windowXml(kMain, "2", "cfg", "-5", "7", "TRUE"),
         window([](const WindowSettings& w) {
             return w.getScreenNumber() == 2 && w.getScreenConfig() == QStringLiteral("cfg")
                 && w.getXPosition() == -5 && w.getYPosition() == 7 && w.isMaximized();
         }),
         {}},
        {windowXml(kMain, "x", "", "1.5", "", "yes"),
         window([](const WindowSettings& w) {
             // Each bad value is logged and defaulted on its own, and the object name still comes
             // from the element tag.
             return w.getObjectName() == kMain && w.getScreenNumber() == 0 && w.getXPosition() == -1
                 && w.getYPosition() == -1 && w.isMaximized();
         }),
         {"Unable to parse settings ScreenNumber value x as integer",
          "Unable to parse settings ScreenXPosition value 1.5 as integer",
          "Unable to parse settings ScreenYPosition value  as integer",
          "Unable to parse settings ScreenIsMaximized value yes as bool"}},
        {"<" + kMain.toUtf8() + "><ScreenNumber>1</ScreenNumber></" + kMain.toUtf8() + ">",
         window([](const WindowSettings& w) { return w.getScreenNumber() == 1; }),
         {"Unable to find ScreenConfig key in settings", "Unable to find ScreenXPosition key in settings",
          "Unable to find ScreenYPosition key in settings", "Unable to find ScreenIsMaximized key in settings"}},
    };
    // Each case overwrites the file and builds a fresh object, so nothing carries over from the
    // case before; the fixture clears the folder only around the whole loop.
    for (const Case& c : cases) {
        writeSettings(settingsXml(c.body));
        test::LogCapture log;
        AppSettings settings;
        EXPECT_TRUE(c.check(settings)) << c.body.toStdString();
        EXPECT_EQ(log.texts(), c.messages) << c.body.toStdString();
    }
}

// Neither the version number nor an element the loader does not know produces a message, and the
// known blocks after them still load.
TEST_F(AppSettingsTest, VersionAndUnknownElementsDoNotMatter)
{
    writeSettings("<Settings Version=\"7\"><Plugins><A/></Plugins>" + unitsXml("Imperial", "F")
                  + uiXml("Right", "Night") + "</Settings>");
    test::LogCapture log;
    AppSettings settings;
    EXPECT_TRUE(log.texts().empty());
    EXPECT_EQ(settings.GetUiSettings()->getTheme(), UiTypes::Night);
    EXPECT_EQ(settings.GetUnitSettings()->getMeasurementUnits(), Imperial);
}

// Load reads into the existing object instead of resetting it: the Night theme, absent from the
// second file, stays as the first load set it.
TEST_F(AppSettingsTest, LoadAddsToWhatIsHeld)
{
    writeSettings(settingsXml(uiXml("Right", "Night")));
    AppSettings settings;
    writeSettings(settingsXml(unitsXml("Imperial", "C")));
    settings.Load();
    EXPECT_EQ(settings.GetUiSettings()->getTheme(), UiTypes::Night); // kept
    EXPECT_EQ(settings.GetUnitSettings()->getMeasurementUnits(), Imperial);
    // Loading saves nothing, even though the loaded values changed the settings.
    EXPECT_EQ(readFile(AppSettings::filePath()), settingsXml(unitsXml("Imperial", "C")));
}

// A setter signals and saves only when the value changes. The specific signal comes first, then
// settingsChanged, and the lambda's saved/unsaved check shows the file is already written when
// settingsChanged fires.
TEST_F(AppSettingsTest, EffectiveChangesSignalAndSave)
{
    AppSettings settings;
    UiSettings* ui = settings.GetUiSettings();
    QStringList signalsSeen;
    QObject::connect(ui, &UiSettings::themeChanged, [&] { signalsSeen << QStringLiteral("theme"); });
    QObject::connect(ui, &UiSettings::toolbarPositionChanged, [&] { signalsSeen << QStringLiteral("toolbar"); });
    QObject::connect(ui, &UiSettings::settingsChanged, [&] {
        signalsSeen << QStringLiteral("settings:") + (QFile::exists(AppSettings::filePath()) ? "saved" : "unsaved");
    });

    ui->setTheme(UiTypes::Day); // already held
    EXPECT_TRUE(signalsSeen.isEmpty());
    EXPECT_FALSE(QFile::exists(AppSettings::filePath()));

    ui->setTheme(UiTypes::Night);
    EXPECT_EQ(signalsSeen, (QStringList{QStringLiteral("theme"), QStringLiteral("settings:saved")}));
    EXPECT_TRUE(readFile(AppSettings::filePath()).contains("<Theme>Night</Theme>"));

    // With the file removed, setting the same theme again writes nothing, so the no-change path
    // skips the save as well as the signals.
    ASSERT_TRUE(QFile::remove(AppSettings::filePath()));
    ui->setTheme(UiTypes::Night);
    EXPECT_FALSE(QFile::exists(AppSettings::filePath()));

    UnitSettings* units = settings.GetUnitSettings();
    QStringList unitSignals;
    QObject::connect(units, &UnitSettings::temperatureUnitsChanged, [&] { unitSignals << QStringLiteral("temperature"); });
    QObject::connect(units, &UnitSettings::settingsChanged, [&] { unitSignals << QStringLiteral("settings"); });
    // Unit settings follow the same order: the specific signal, then settingsChanged, with the
    // file written.
    units->setTemperatureUnits(Fahrenheit);
    EXPECT_EQ(unitSignals, (QStringList{QStringLiteral("temperature"), QStringLiteral("settings")}));
    EXPECT_TRUE(readFile(AppSettings::filePath()).contains("<Temperature>F</Temperature>"));
}

// Logging setters change the held values without saving; the values reach the file with the next
// save that another setting triggers.
TEST_F(AppSettingsTest, LoggingSettersDoNotSave)
{
    AppSettings settings;
    settings.GetLoggingSettings()->setLoggingLevel(LogLevel::Debug);
    settings.GetLoggingSettings()->setLogFilesToKeep(3);
    EXPECT_FALSE(QFile::exists(AppSettings::filePath()));
    settings.GetUiSettings()->setToolbarPosition(UiTypes::Right);
    const QByteArray saved = readFile(AppSettings::filePath());
    // LogLevel::Debug is written as lower-case debug.
    EXPECT_TRUE(saved.contains("<LogLevel>debug</LogLevel>"));
    EXPECT_TRUE(saved.contains("<LogFilesToKeep>3</LogFilesToKeep>"));
}

// A plain file at the folder's path makes folder creation fail. The failure is logged, nothing is
// thrown, and the value in memory still changes.
TEST_F(AppSettingsTest, FolderThatCannotBeCreatedIsReported)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Built before the blocker exists, so this load only meets a missing file, and its messages
    // fall outside the capture.
    AppSettings settings;
    // The parent of the data folder must exist before the blocker file can be created there.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).path()));
    {
        QFile blocker(folder); // a plain file where the folder should be
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    test::LogCapture log;
    settings.GetUiSettings()->setTheme(UiTypes::Night);
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Unable to create folder " + folder.toStdString() + " for settings file"});
    EXPECT_EQ(settings.GetUiSettings()->getTheme(), UiTypes::Night); // the setting itself holds
}

// A folder at the file's path makes opening for writing fail; the log gives the system's error
// text and then a general write failure.
TEST_F(AppSettingsTest, FileThatCannotBeWrittenIsReported)
{
    AppSettings settings;
    ASSERT_TRUE(QDir().mkpath(AppSettings::filePath())); // a folder where the file should be
    test::LogCapture log;
    settings.GetUnitSettings()->setMeasurementUnits(Imperial);
    EXPECT_EQ(log.texts(), (std::vector<std::string>{
                               "Unable to open " + AppSettings::filePath().toStdString()
                                   + " for writing: Filename refers to a directory",
                               "Unable to write settings file"}));
}

TEST_F(AppSettingsTest, InstanceIsOneObject)
{
    // instance() must hand out the same object on every call, so all callers share one set of
    // settings.
    EXPECT_EQ(&AppSettings::instance(), &AppSettings::instance());
}
