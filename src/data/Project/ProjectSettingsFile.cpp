// The "Settings" element of a project file.

#include "src/data/Project/ProjectFile.h"

#include "src/data/Logging/TidewellLogger.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/data/SplResolution.h"
#include "src/data/PropertyMap.h"
#include "src/data/HierarchicalFile.h"

#include <QRegularExpression>

#include <cmath>

namespace quanvel {

namespace {

// Keys are written and read for indexes 0 to 3, matching the four views the settings keep.
const int kViews = 4;

// Builds indexed key names, for example key("ViewZoom", 2) gives "ViewZoom2".
QString key(const char* name, int index)
{
    return QString::fromLatin1(name) + QString::number(index);
}

// The same text as a node property holds.
template <typename T>
QString valueText(const T& value)
{
    // The value is formatted by the same setProperty used for node properties, then read straight
    // back from the map under the key "value".
    PropertyMap map;
    setProperty(map, "value", value);
    return QString::fromStdString(map["value"]);
}

void logError(const QString& text)
{
    TidewellLogger::instance().log(LogLevel::Error, text);
}

// Absent covers both a missing element and an empty one; Malformed means text was present but
// could not be parsed. Callers use this difference to choose fallbacks, as DefaultEarHeight does.
enum class Read { Ok, Absent, Malformed };

// One settings key: its text, or why there is none.
class SettingsReader
{
public:
    explicit SettingsReader(const HierarchicalFileElement& element) : element(element) {}

    // Only a missing element is logged; an empty one returns Absent silently. Once the element
    // exists, out is overwritten even when its text is empty.
    Read text(const QString& key, QString& out) const
    {
        auto child = element.firstChild(key);
        if (!child) {
            logError(QStringLiteral("Unable to find %1 key in settings").arg(key));
            return Read::Absent;
        }
        out = child->text();
        return out.isEmpty() ? Read::Absent : Read::Ok;
    }

    Read boolean(const QString& key, bool& out) const
    {
        QString t;
        const Read r = text(key, t);
        if (r != Read::Ok)
            return r;
        // The comparison ignores case, so "True" and "FALSE" are accepted; any other text is
        // logged, returns Malformed and leaves out unchanged.
        if (t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
            out = true;
        else if (t.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
            out = false;
        else
            return malformed(key, t, "bool");
        return Read::Ok;
    }

    Read number(const QString& key, double& out) const
    {
        QString t;
        const Read r = text(key, t);
        if (r != Read::Ok)
            return r;
        bool ok = false;
        const double value = t.toDouble(&ok);
        // The toolkit takes "nan" and "inf"; node values never do, and a
        // non-finite number must not enter the model.
        if (!ok || !std::isfinite(value))
            return malformed(key, t, "double");
        out = value;
        return Read::Ok;
    }

    Read integer(const QString& key, int& out) const
    {
        QString t;
        const Read r = text(key, t);
        if (r != Read::Ok)
            return r;
        bool ok = false;
        // Only the integer reader trims, so " 3 " reads as 3; base 10 rejects forms such as "0x3".
        const int value = t.trimmed().toInt(&ok, 10);
        if (!ok)
            return malformed(key, t, "integer");
        out = value;
        return Read::Ok;
    }

    // A missing or empty element is reported as unparsable too.
    Read vector(const QString& key, math::Vec3& out) const
    {
        QString t;
        const Read r = text(key, t);
        // Each capture is greedy, so "(1,2,3)" gives X "1", Y "2" and Z "3", but "(1,2,3,4)" gives
        // X "1,2", which fails to parse and makes the whole value malformed.
        static const QRegularExpression pattern(QStringLiteral("^\\((?<X>.*),(?<Y>.*),(?<Z>.*)\\)$"));
        const auto match = pattern.match(t);
        bool okX = false, okY = false, okZ = false;
        math::Vec3 v;
        // The coordinates are parsed only when the text was found and matched; otherwise the ok
        // flags stay false and the failure branch below runs.
        if (r == Read::Ok && match.hasMatch()) {
            v.x = match.captured(QStringLiteral("X")).toDouble(&okX);
            v.y = match.captured(QStringLiteral("Y")).toDouble(&okY);
            v.z = match.captured(QStringLiteral("Z")).toDouble(&okZ);
        }
        if (!(okX && okY && okZ) || !std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
            malformed(key, t, "vector 3D");
            // The error is logged in every failure case, but the returned reason still separates a
            // missing or empty key (Absent) from bad text (Malformed).
            return r == Read::Ok ? Read::Malformed : r;
        }
        out = v;
        return Read::Ok;
    }

private:
    static Read malformed(const QString& key, const QString& text, const char* type)
    {
        logError(QStringLiteral("Unable to parse settings %1 value %2 as %3").arg(key, text, QLatin1String(type)));
        return Read::Malformed;
    }

    const HierarchicalFileElement& element;
};

} // namespace

// Every key is written, including the SPL values that never mark the project modified. Each
// AddKeyValue throws on failure, so either the element is complete or the save is abandoned.
void WriteProjectSettings(HierarchicalFileElement& e, const ProjectSettings& s)
{
    AddKeyValue(QStringLiteral("SettingsDesigner"), s.getDesigner(), e);
    AddKeyValue(QStringLiteral("SettingsVersion"), s.getVersion(), e);
    AddKeyValue(QStringLiteral("SettingsVenue"), s.getVenueName(), e);
    AddKeyValue(QStringLiteral("SettingsNotes"), s.getNotes(), e);
    AddKeyValue(QStringLiteral("AirAbsorption"), valueText(s.getAirAbsorptionEnabled()), e);
    AddKeyValue(QStringLiteral("Temperature"), valueText(s.getTemperature()), e);
    AddKeyValue(QStringLiteral("Humidity"), valueText(s.getHumidity()), e);
    // Zoom and camera translation alternate per view: ViewZoom0, ViewCameraTranslation0,
    // ViewZoom1, and so on.
    for (int i = 0; i < kViews; ++i) {
        AddKeyValue(key("ViewZoom", i), valueText(s.getViewZoom(i)), e);
        AddKeyValue(key("ViewCameraTranslation", i), valueText(s.getViewCameraTranslation(i)), e);
    }
    AddKeyValue(key("ZoomPaired", 0), valueText(s.getZoomPaired(ProjectSettings::Venue)), e);
    AddKeyValue(key("ZoomPaired", 1), valueText(s.getZoomPaired(ProjectSettings::Speaker)), e);
    AddKeyValue(QStringLiteral("SplVisibility"), valueText(s.getSplVisibility()), e);
    AddKeyValue(QStringLiteral("SplOctaveMode"), valueText(s.getSplOctaveMode()), e);
    AddKeyValue(QStringLiteral("SplFreqCtr"), valueText(s.getSplFreqCtr()), e);
    AddKeyValue(QStringLiteral("SplLowValue"), valueText(s.getSplLowValue()), e);
    AddKeyValue(QStringLiteral("SplHighValue"), valueText(s.getSplHighValue()), e);
    AddKeyValue(QStringLiteral("SplAutoAdjustRange"), valueText(s.getSplAutoAdjustRange()), e);
    AddKeyValue(QStringLiteral("SplRelative"), valueText(s.getSplRelative()), e);
    AddKeyValue(QStringLiteral("SplResolution"), valueText(s.getSplResolution()), e);
    AddKeyValue(QStringLiteral("ThrowLines"), valueText(s.getThrowLines()), e);
    AddKeyValue(QStringLiteral("DefaultEarHeight"), valueText(s.getDefaultEarHeight()), e);
}

bool ReadProjectSettings(const HierarchicalFileElement& e, ProjectSettings& s)
{
    const SettingsReader r(e);
    bool ok = true;
    QString text;

    // The descriptive texts are optional: a missing or empty key leaves the current value and does
    // not fail the read.
    if (r.text(QStringLiteral("SettingsDesigner"), text) == Read::Ok)
        s.setDesigner(text);
    if (r.text(QStringLiteral("SettingsVersion"), text) == Read::Ok)
        s.setVersion(text);
    if (r.text(QStringLiteral("SettingsVenue"), text) == Read::Ok)
        s.setVenueName(text);
    if (r.text(QStringLiteral("SettingsNotes"), text) == Read::Ok)
        s.setNotes(text);

    bool flag = false;
    double number = 0.0;
    // Air absorption, temperature, humidity and each view's zoom and camera translation are the
    // required keys. Any failure clears ok, but reading continues so every problem gets logged.
    if (r.boolean(QStringLiteral("AirAbsorption"), flag) == Read::Ok)
        s.setAirAbsorptionEnabled(flag);
    else
        ok = false;
    if (r.number(QStringLiteral("Temperature"), number) == Read::Ok)
        s.setTemperature(number);
    else
        ok = false;
    // Written as a number, so read as one: a humidity with decimals must not
    // make a project that the program wrote impossible to open.
    if (r.number(QStringLiteral("Humidity"), number) == Read::Ok)
        s.setHumidity(number);
    else
        ok = false;

    // Switches that fall back to on.
    auto onUnlessOff = [&r](const QString& k) {
        // A missing, empty or malformed value gives true; only an explicit "false" turns the
        // switch off.
        bool value = true;
        return r.boolean(k, value) == Read::Ok ? value : true;
    };
    s.setZoomPaired(ProjectSettings::Venue, onUnlessOff(key("ZoomPaired", 0)));
    s.setZoomPaired(ProjectSettings::Speaker, onUnlessOff(key("ZoomPaired", 1)));
    s.setThrowLines(onUnlessOff(QStringLiteral("ThrowLines")));
    s.setSplVisibility(onUnlessOff(QStringLiteral("SplVisibility")));

    double earHeight = 1.0;
    // A missing key gives the default 1.0, while unparsable text such as "abc" gives 0.0; neither
    // case fails the read.
    switch (r.number(QStringLiteral("DefaultEarHeight"), earHeight)) {
    case Read::Ok: break;
    case Read::Absent: earHeight = 1.0; break;
    case Read::Malformed: earHeight = 0.0; break;
    }
    s.setDefaultEarHeight(earHeight);

    for (int i = 0; i < kViews; ++i) {
        if (r.number(key("ViewZoom", i), number) == Read::Ok)
            s.setViewZoom(i, number);
        else
            ok = false;
        math::Vec3 v;
        if (r.vector(key("ViewCameraTranslation", i), v) == Read::Ok)
            s.setViewCameraTranslation(i, v);
        else
            ok = false;
    }

    // An unaccepted octave mode, say 2, is stored as -2, and an unreadable one leaves the current
    // mode in place.
    int mode = 0;
    if (r.integer(QStringLiteral("SplOctaveMode"), mode) == Read::Ok)
        s.setSplOctaveMode(mode == -2 || mode == -1 || mode == 1 || mode == 3 ? mode : -2);
    // The remaining SPL values are optional and never clear ok; a bad key only keeps the current
    // value.
    if (r.number(QStringLiteral("SplFreqCtr"), number) == Read::Ok)
        s.setSplFreqCtr(number);
    if (r.number(QStringLiteral("SplLowValue"), number) == Read::Ok)
        s.setSplLowValue(number);
    if (r.number(QStringLiteral("SplHighValue"), number) == Read::Ok)
        s.setSplHighValue(number);
    if (r.boolean(QStringLiteral("SplAutoAdjustRange"), flag) == Read::Ok)
        s.setSplAutoAdjustRange(flag);
    if (r.boolean(QStringLiteral("SplRelative"), flag) == Read::Ok)
        s.setSplRelative(flag);
    double resolution = 1.0;
    // Both an unreadable value and one that isValidSplResolution rejects become 1.0, so a
    // resolution is always stored.
    if (r.number(QStringLiteral("SplResolution"), resolution) != Read::Ok || !isValidSplResolution(resolution))
        resolution = 1.0;
    s.setSplResolution(resolution);

    return ok;
}

} // namespace quanvel
