/*
 * Keeps the project settings in a Values struct behind a pointer. Getters read it, and most
 * setters store a changed value and emit settingsChanged, adding a dedicated signal for air
 * absorption, temperature, humidity, zoom pairing and throw lines. Doubles must be finite before
 * they are stored. Temperature, humidity and view zoom are compared with a tolerance, so
 * near-identical values emit nothing. The SPL display setters skip the comparison and the signals.
 * resetToDefaults replaces every value and then emits the reset signals while the resetting flag
 * blocks writes to the view state.
 */
#include "src/data/Project/ProjectSettings.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/FiniteValue.h"
#include "src/math/FloatCompare.h"

namespace quanvel {

namespace {
// These are the sizes of the per-view and per-tab arrays; every indexed getter and setter rejects
// an index outside 0..3 or 0..1.
constexpr int kViewCount = 4;
constexpr int kTabCount = 2;
} // namespace

struct ProjectSettings::Values
{
    QString version;
    QString venueName;
    QString designer;
    QString notes;
    bool airAbsorptionEnabled = false;
    double temperature = 22.0;
    double humidity = 50.0;
    // Each of the four views starts at zoom 60 with a zero camera translation, and both tabs start
    // with zoom pairing on.
    std::array<double, kViewCount> viewZoom{60.0, 60.0, 60.0, 60.0};
    std::array<math::Vec3, kViewCount> viewCameraTranslation{};
    std::array<bool, kTabCount> zoomPaired{true, true};
    bool autoCalculate = false;
    bool splVisibility = true;
    // -2 is also the value ReadProjectSettings stores when a file holds an octave mode it does not
    // accept.
    int splOctaveMode = -2;
    double splFreqCtr = 1000.0;
    double splLowValue = 80.0;
    double splHighValue = 112.0;
    bool splAutoAdjustRange = true;
    bool splRelative = true;
    double splResolution = 1.0;
    bool throwLines = true;
    // This is not a setting and is never written to a file; it is true only inside
    // resetToDefaults, where it makes the view-state setters return early.
    bool resetting = false;
    double defaultEarHeight = 1.0;
};

ProjectSettings::ProjectSettings(QObject* parent) : QObject(parent), values(std::make_unique<Values>())
{
    CheckAlloc(values);
}

ProjectSettings::~ProjectSettings() = default;

QString ProjectSettings::getVersion() const { return values->version; }
QString ProjectSettings::getVenueName() const { return values->venueName; }
QString ProjectSettings::getDesigner() const { return values->designer; }
QString ProjectSettings::getNotes() const { return values->notes; }
bool ProjectSettings::getAirAbsorptionEnabled() const { return values->airAbsorptionEnabled; }
double ProjectSettings::getTemperature() const { return values->temperature; }
double ProjectSettings::getHumidity() const { return values->humidity; }
bool ProjectSettings::getAutoCalculate() const { return values->autoCalculate; }
bool ProjectSettings::getSplVisibility() const { return values->splVisibility; }
int ProjectSettings::getSplOctaveMode() const { return values->splOctaveMode; }
double ProjectSettings::getSplFreqCtr() const { return values->splFreqCtr; }
double ProjectSettings::getSplLowValue() const { return values->splLowValue; }
double ProjectSettings::getSplHighValue() const { return values->splHighValue; }
bool ProjectSettings::getSplAutoAdjustRange() const { return values->splAutoAdjustRange; }
bool ProjectSettings::getSplRelative() const { return values->splRelative; }
double ProjectSettings::getSplResolution() const { return values->splResolution; }
bool ProjectSettings::getThrowLines() const { return values->throwLines; }
double ProjectSettings::getDefaultEarHeight() const { return values->defaultEarHeight; }

double ProjectSettings::getViewZoom(int index) const
{
    // A negative index also yields 0.0 instead of reading outside the array.
    return index >= 0 && index < kViewCount ? values->viewZoom[static_cast<std::size_t>(index)] : 0.0;
}

math::Vec3 ProjectSettings::getViewCameraTranslation(int index) const
{
    return index >= 0 && index < kViewCount ? values->viewCameraTranslation[static_cast<std::size_t>(index)]
                                            : math::Vec3();
}

bool ProjectSettings::getZoomPaired(Tab tab) const
{
    const int i = static_cast<int>(tab);
    return i >= 0 && i < kTabCount ? values->zoomPaired[static_cast<std::size_t>(i)] : false;
}

namespace {

// Stores value when it differs and tells whether it did.
template <typename T>
bool store(T& field, const T& value)
{
    // Equality is exact, so any change to a string or bool counts, and for the ear height, a
    // double, even the smallest difference counts.
    if (field == value)
        return false;
    field = value;
    return true;
}

bool finite(double value, const char* key)
{
    return AcceptFinite(value, key, "the project settings");
}

bool storeNear(double& field, double value, const char* key)
{
    // A non-finite value is refused, and a value AlmostEqual to the stored one is treated as
    // unchanged; in both cases nothing is stored and the caller emits nothing.
    if (!finite(value, key) || math::AlmostEqual(field, value))
        return false;
    field = value;
    return true;
}

} // namespace

void ProjectSettings::setVersion(const QString& value)
{
    if (store(values->version, value))
        emit settingsChanged();
}

void ProjectSettings::setVenueName(const QString& value)
{
    if (store(values->venueName, value))
        emit settingsChanged();
}

void ProjectSettings::setDesigner(const QString& value)
{
    if (store(values->designer, value))
        emit settingsChanged();
}

void ProjectSettings::setNotes(const QString& value)
{
    if (value == values->notes)
        return;
    // The copy is what gets edited, so the caller's value keeps its carriage returns.
    values->notes = QString(value).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    emit settingsChanged();
}

void ProjectSettings::setAirAbsorptionEnabled(bool value)
{
    if (!store(values->airAbsorptionEnabled, value))
        return;
    // The dedicated signal is emitted before settingsChanged, so its listeners already see the new
    // value when the general change is announced.
    emit airAbsorptionEnabledChanged();
    emit settingsChanged();
}

void ProjectSettings::setTemperature(double value)
{
    if (!storeNear(values->temperature, value, "Temperature"))
        return;
    emit temperatureChanged();
    emit settingsChanged();
}

void ProjectSettings::setHumidity(double value)
{
    if (!storeNear(values->humidity, value, "Humidity"))
        return;
    emit humidityChanged();
    emit settingsChanged();
}

void ProjectSettings::setViewZoom(int index, double value)
{
    // Listeners that react to the reset signals may write view state back; returning here keeps
    // the fresh defaults.
    if (values->resetting || index < 0 || index >= kViewCount)
        return;
    if (storeNear(values->viewZoom[static_cast<std::size_t>(index)], value, "ViewZoom"))
        emit settingsChanged();
}

void ProjectSettings::setViewCameraTranslation(int index, const math::Vec3& value)
{
    if (values->resetting || index < 0 || index >= kViewCount)
        return;
    // The whole vector must be finite before Equals decides whether it changed; no tolerance is
    // applied here as it is for zoom.
    if (!AcceptFinite(value, "ViewCameraTranslation", "the project settings"))
        return;
    math::Vec3& field = values->viewCameraTranslation[static_cast<std::size_t>(index)];
    if (math::Vec3::Equals(field, value))
        return;
    field = value;
    emit settingsChanged();
}

void ProjectSettings::setZoomPaired(Tab tab, bool value)
{
    const int i = static_cast<int>(tab);
    if (values->resetting || i < 0 || i >= kTabCount)
        return;
    if (!store(values->zoomPaired[static_cast<std::size_t>(i)], value))
        return;
    // The tab is passed along so a listener can tell which tab's pairing changed.
    emit zoomIsPairedChanged(tab);
    emit settingsChanged();
}

void ProjectSettings::setAutoCalculate(bool value)
{
    if (store(values->autoCalculate, value))
        emit settingsChanged();
}

void ProjectSettings::setSplVisibility(bool value)
{
    if (store(values->splVisibility, value))
        emit settingsChanged();
}

void ProjectSettings::setThrowLines(bool value)
{
    if (!store(values->throwLines, value))
        return;
    emit throwLinesChanged();
    emit settingsChanged();
}

void ProjectSettings::setDefaultEarHeight(double value)
{
    // The finiteness check comes first, so NaN is refused before any comparison, and store then
    // compares exactly.
    if (finite(value, "DefaultEarHeight") && store(values->defaultEarHeight, value))
        emit settingsChanged();
}

// The octave mode is stored as given with no range check here; only the reader limits it to -2,
// -1, 1 or 3.
void ProjectSettings::setSplOctaveMode(int value) { values->splOctaveMode = value; }
void ProjectSettings::setSplFreqCtr(double value)
{
    // A non-finite value is dropped and the old one kept; a finite value is stored even when
    // unchanged, and nothing is emitted.
    if (finite(value, "SplFreqCtr"))
        values->splFreqCtr = value;
}
void ProjectSettings::setSplLowValue(double value)
{
    if (finite(value, "SplLowValue"))
        values->splLowValue = value;
}
void ProjectSettings::setSplHighValue(double value)
{
    if (finite(value, "SplHighValue"))
        values->splHighValue = value;
}
void ProjectSettings::setSplResolution(double value)
{
    if (finite(value, "SplResolution"))
        values->splResolution = value;
}
void ProjectSettings::setSplAutoAdjustRange(bool value) { values->splAutoAdjustRange = value; }
void ProjectSettings::setSplRelative(bool value) { values->splRelative = value; }

// Assigning a fresh Values restores every default, including resetting as false, so the flag can
// be raised only after that assignment.
void ProjectSettings::resetToDefaults()
{
    *values = Values();
    // Listeners that answer these signals by setting the view state are
    // ignored while resetting is set.
    values->resetting = true;
    // Every signal is emitted even when the value already was the default, so all listeners
    // resynchronise; the specific signals come before settingsChanged.
    emit throwLinesChanged();
    emit zoomIsPairedChanged(Venue);
    emit zoomIsPairedChanged(Speaker);
    emit settingsChanged();
    // Slots connected directly run inside the emits above, so the flag is cleared only after the
    // last one.
    values->resetting = false;
}

} // namespace quanvel
