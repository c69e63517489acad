/*
 * Drives line-edit properties made by BindableProperty::createLineEdit through real clicks, key
 * presses and focus changes. Each test checks the text shown, the unit label, the bound value and
 * the events an EventRecorder listener receives. Model values go in through setBoundValue in the
 * model's units (metres, radians, Celsius, kilograms, as the rows show). They are shown in the
 * user's units taken from the shared UnitSettings: at the field's precision when idle, and with
 * more digits while focused. A typed value is committed only when the field is left, as one
 * ValueChanged between FocusGained and FocusLost. The unit settings are process-wide, so the
 * fixture resets them around every test.
 */
#include "src/data/Settings/AppSettings.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/LineEditPropertyImpl.h"
#include "src/views/GridControl/MyLineEdit.h"
#include "testing/GridTestSupport.h"
#include "testing/LogCapture.h"
#include "testing/QtPrint.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace quanvel;
using test::EventRecorder;
using test::FocusWindow;
using test::waitFor;

namespace {

// Together with kHighest, the limits used when a test means no limits at all; the text fields pass
// them too.
constexpr double kLowest = std::numeric_limits<double>::lowest();
constexpr double kHighest = std::numeric_limits<double>::max();
// Every event checked must carry this name. The widgets' object names are built from it with
// "Edit" and "Label" added.
const QString kName = QStringLiteral("Quad_FrontWidth");

// The one settings object shared by every live field. Changing it reconverts fields that already
// exist, with no new field needed.
UnitSettings& units()
{
    return *AppSettings::instance().GetUnitSettings();
}

class LineEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fixed en_US number locale, so the point is the decimal separator the typed strings and
        // expected texts use.
        test::useNumberLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        units().setMeasurementUnits(Metric);
        units().setTemperatureUnits(Celsius);
    }
    void TearDown() override
    {
        // Resets the units so a test that switched to Imperial or Fahrenheit does not change the
        // tests that run after it in the same process.
        units().setMeasurementUnits(Metric);
        units().setTemperatureUnits(Celsius);
    }

    // The caller owns the property. Default limits mean no clamping, and the default precision of
    // 2 gives texts such as "5.00".
    static std::unique_ptr<BindableProperty> make(UnitType type, double minimum = kLowest,
                                                  double maximum = kHighest, int precision = 2)
    {
        return std::unique_ptr<BindableProperty>(
            BindableProperty::createLineEdit(kName, type, 32, minimum, maximum, precision));
    }
    static LineEditPropertyImpl* control(BindableProperty& property)
    {
        // Assumes createLineEdit always builds a LineEditPropertyImpl control, since the cast is
        // unchecked.
        return static_cast<LineEditPropertyImpl*>(property.control());
    }
    static MyLineEdit* field(BindableProperty& property) { return control(property)->textField(); }

    // Clicks into the field and waits until a number field shows its editing
    // text, all selected, as the user sees it before typing.
    static bool clickInto(BindableProperty& property)
    {
        // Returns false if focus or selection never arrives in time, so callers can ASSERT on it.
        MyLineEdit* edit = field(property);
        QTest::mouseClick(edit, Qt::LeftButton);
        if (!waitFor([edit] { return edit->hasFocus(); }))
            return false;
        // A text field may be empty and selects nothing on focus, so for text fields focus alone
        // is the ready signal.
        if (control(property)->unitType() == UnitType::Text)
            return true;
        // A number field swaps in its editing text and selects it all. Typing then replaces the
        // whole text, which the edit rows rely on.
        return waitFor([edit] { return !edit->text().isEmpty() && edit->selectedText() == edit->text(); });
    }
};

enum class Leave { Tab, Return };

// One edit scenario. The units and limits are applied before the field is made, and the expected
// outcome follows.
struct EditCase
{
    const char* label;
    UnitType type;
    // Set before the field is created, so the field starts out in these units.
    MeasurementType measurement;
    TemperatureType temperature;
    // With maximum, the limits a committed value is clamped into, in model units.
    double minimum;
    double maximum;
    int precision;
    const char* model;   // applied before the edit; null for none
    const char* typed;   // null: nothing typed; "\b": the text deleted
    Leave leave;
    const char* shown;   // the text afterwards
    std::vector<int> codes;
    QVariant committed;  // the value of the ValueChanged event, if any
    double bound;        // the bound value afterwards, numeric fields
};

} // namespace

// Every row is a real click into the field, real key presses and a real Tab
// or Return.
TEST_F(LineEditTest, CommitsWhatTheUserTypes)
{
    // Metres per foot: a typed feet value is committed in metres, so 10 ft commits 3.048.
    const double ft = 0.3048;
    // Worked rows: 0.5 is raised to the 1.4 minimum, and 5000 is cut to 1000. 12.3456 commits
    // unrounded but shows 12.35. "-", "." and "1e" are let through by the validator but commit
    // nothing, and the text returns to 5.00. A cleared field re-commits the model's 5. In feet, 1
    // lies below 1.4 m (about 4.593 ft), so the field shows 4.59 and commits 4.59 ft in metres. 90
    // degrees commits π/2, and 68 °F commits 20 °C. Return keeps the typed "7" unformatted and
    // focus comes back. Text fields send ValueChanged only when something was typed.
    const EditCase cases[] = {
        {"below the minimum", UnitType::Distance, Metric, Celsius, 1.4, 1000, 2, "5", "0.5", Leave::Tab,
         "1.40", {FocusGained, ValueChanged, FocusLost}, 1.4, 1.4},
        {"unrounded", UnitType::Distance, Metric, Celsius, 1.4, 1000, 2, "5", "12.3456", Leave::Tab,
         "12.35", {FocusGained, ValueChanged, FocusLost}, 12.3456, 12.3456},
        {"above the maximum", UnitType::Distance, Metric, Celsius, 1.4, 1000, 2, "5", "5000", Leave::Tab,
         "1000.00", {FocusGained, ValueChanged, FocusLost}, 1000.0, 1000.0},
        {"a lone minus", UnitType::Distance, Metric, Celsius, 1.4, 1000, 2, "5", "-", Leave::Tab,
         "5.00", {FocusGained, FocusLost}, QVariant(), 5.0},
        {"a lone point", UnitType::Distance, Metric, Celsius, 1.4, 1000, 2, "5", ".", Leave::Tab,
         "5.00", {FocusGained, FocusLost}, QVariant(), 5.0},
        {"an exponent without digits", UnitType::Distance, Metric, Celsius, 1.4, 1000, 2, "5", "1e", Leave::Tab,
         "5.00", {FocusGained, FocusLost}, QVariant(), 5.0},
        // The validator holds Return back until the text is a number.
        {"half a number, then Return", UnitType::Decibels, Metric, Celsius, -60, 10, 1, "-3", "-", Leave::Return,
         "-", {FocusGained}, QVariant(), -3.0},
        {"text cleared", UnitType::Distance, Metric, Celsius, 1.4, 1000, 2, "5", "\b", Leave::Tab,
         "5.00", {FocusGained, ValueChanged, FocusLost}, 5.0, 5.0},
        {"nothing typed", UnitType::Distance, Metric, Celsius, 1.4, 1000, 2, "5", nullptr, Leave::Tab,
         "5.00", {FocusGained, FocusLost}, QVariant(), 5.0},
        {"feet", UnitType::Distance, Imperial, Celsius, 1.4, 1000, 2, "5", "10", Leave::Tab,
         "10.00", {FocusGained, ValueChanged, FocusLost}, 10 * ft, 10 * ft},
        {"feet below the minimum", UnitType::Distance, Imperial, Celsius, 1.4, 1000, 2, "5", "1", Leave::Tab,
         "4.59", {FocusGained, ValueChanged, FocusLost}, 4.59 * ft, 4.59 * ft},
        {"degrees", UnitType::Angle, Metric, Celsius, -M_PI, M_PI, 2, "0", "90", Leave::Tab,
         "90.00", {FocusGained, ValueChanged, FocusLost}, M_PI / 2, M_PI / 2},
        {"Fahrenheit", UnitType::Temperature, Metric, Fahrenheit, -20, 50, 1, "0", "68", Leave::Tab,
         "68.0", {FocusGained, ValueChanged, FocusLost}, 20.0, 20.0},
        {"Return", UnitType::Distance, Metric, Celsius, 1.4, 1000, 2, "5", "7", Leave::Return,
         "7", {FocusGained, ValueChanged, FocusLost, FocusGained}, 7.0, 7.0},
        {"text left alone", UnitType::Text, Metric, Celsius, kLowest, kHighest, 2, nullptr, nullptr, Leave::Tab,
         "", {FocusGained, FocusLost}, QVariant(), 0},
        {"text typed", UnitType::Text, Metric, Celsius, kLowest, kHighest, 2, nullptr, "abc", Leave::Tab,
         "abc", {FocusGained, ValueChanged, FocusLost}, QStringLiteral("abc"), 0},
        {"text and Return", UnitType::Text, Metric, Celsius, kLowest, kHighest, 2, nullptr, "ab", Leave::Return,
         "ab", {FocusGained, ValueChanged}, QStringLiteral("ab"), 0},
    };
    // Each row gets a fresh property, recorder and window, so no state carries over between rows.
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.label);
        units().setMeasurementUnits(c.measurement);
        units().setTemperatureUnits(c.temperature);
        auto property = make(c.type, c.minimum, c.maximum, c.precision);
        EventRecorder recorder;
        property->setEventListener(&recorder);
        if (c.model != nullptr) {
            ASSERT_TRUE(property->setBoundValue(QString::fromLatin1(c.model), false));
        }
        FocusWindow window(property->widget());
        ASSERT_TRUE(window.show());
        MyLineEdit* edit = field(*property);

        ASSERT_TRUE(clickInto(*property));
        // Backspace removes the whole text because clickInto left it all selected.
        if (c.typed != nullptr && QByteArray(c.typed) == "\b") {
            QTest::keyClick(edit, Qt::Key_Backspace);
            ASSERT_EQ(edit->text(), QString());
        } else if (c.typed != nullptr) {
            QTest::keyClicks(edit, QString::fromLatin1(c.typed));
            ASSERT_EQ(edit->text(), QString::fromLatin1(c.typed)); // the validator let it through
        }
        QTest::keyClick(edit, c.leave == Leave::Tab ? Qt::Key_Tab : Qt::Key_Return);

        const QString shown = QString::fromLatin1(c.shown);
        // Waits for both the event count and the final text, since formatting and events can
        // arrive after the key event is handled.
        EXPECT_TRUE(waitFor([&] { return recorder.events.size() >= c.codes.size() && edit->text() == shown; }))
            << "shows " << edit->text().toStdString();
        QTest::qWait(0); // let any deferred reaction run, to see that nothing more is sent
        EXPECT_EQ(recorder.codes(), c.codes);
        for (const test::RecordedEvent& event : recorder.events) {
            EXPECT_EQ(event.name, kName);
            // Focus events carry no value. Doubles are compared within a tolerance because unit
            // conversion, feet to metres or degrees to radians, is inexact.
            if (event.code != ValueChanged) {
                EXPECT_FALSE(event.value.isValid());
            } else if (c.committed.userType() == QMetaType::Double) {
                EXPECT_NEAR(event.value.toDouble(), c.committed.toDouble(), 1e-12);
            } else {
                EXPECT_EQ(event.value, c.committed);
            }
        }
        // Text rows have no numeric bound value, so their bound column is not checked.
        if (c.type != UnitType::Text) {
            EXPECT_NEAR(property->value().toDouble(), c.bound, 1e-12);
        }
    }
}

// One display scenario: the model value, the idle text at the field's precision, the text while
// focused, and the expected unit label.
struct DisplayCase
{
    const char* label;
    UnitType type;
    MeasurementType measurement;
    TemperatureType temperature;
    int precision;
    QVariant model;
    const char* shown;
    const char* focused;
    const char* unit; // null: the label is hidden
};

TEST_F(LineEditTest, ShowsModelValuesInTheUsersUnits)
{
    // Worked rows: 1 m is 3.28084 ft, shown idle as 3.28. π radians is 180 degrees in either
    // measurement system. Temperature follows only the temperature setting. -0.001 shows 0.00 and
    // never -0.00. At precision 0, -3.6 dB shows -4. 5000 is shown even though the limits are
    // ±1000, because model values are not clamped.
    const DisplayCase cases[] = {
        {"feet", UnitType::Distance, Imperial, Celsius, 2, QStringLiteral("1"), "3.28", "3.28084", "ft"},
        {"metres", UnitType::Distance, Metric, Celsius, 2, 1.0, "1.00", "1", "m"},
        {"radians, metric", UnitType::Angle, Metric, Celsius, 2, QStringLiteral("3.141592653589793"), "180.00", "180", "\u00B0"},
        {"radians, imperial", UnitType::Angle, Imperial, Celsius, 2, QStringLiteral("3.141592653589793"), "180.00", "180", "\u00B0"},
        {"Celsius", UnitType::Temperature, Imperial, Celsius, 1, QStringLiteral("20"), "20.0", "20", "C"},
        {"Fahrenheit", UnitType::Temperature, Metric, Fahrenheit, 1, QStringLiteral("20"), "68.0", "68", "F"},
        {"pounds", UnitType::Weight, Imperial, Celsius, 1, QStringLiteral("1"), "2.2", "2.20462", "lbs"},
        {"no negative zero", UnitType::Distance, Metric, Celsius, 2, QStringLiteral("-0.001"), "0.00", "-0.001", "m"},
        {"tiny number", UnitType::Distance, Metric, Celsius, 2, QStringLiteral("0.0000001"), "0.00", "0", "m"},
        {"no group separator", UnitType::Unitless, Metric, Celsius, 2, QStringLiteral("1234.5"), "1234.50", "1234.5", nullptr},
        {"decibels", UnitType::Decibels, Metric, Celsius, 0, QStringLiteral("-3.6"), "-4", "-3.6", "dB"},
        {"milliseconds", UnitType::Milliseconds, Imperial, Celsius, 3, QStringLiteral("1.5"), "1.500", "1.5", "ms"},
        {"percent", UnitType::Percent, Metric, Celsius, 0, QStringLiteral("50"), "50", "50", "%"},
        {"outside the limits", UnitType::Distance, Metric, Celsius, 2, QStringLiteral("5000"), "5000.00", "5000", "m"},
        {"text", UnitType::Text, Imperial, Celsius, 2, QStringLiteral("1.5 m"), "1.5 m", "1.5 m", nullptr},
    };
    for (const DisplayCase& c : cases) {
        SCOPED_TRACE(c.label);
        units().setMeasurementUnits(c.measurement);
        units().setTemperatureUnits(c.temperature);
        // Every row uses limits of ±1000, so the 5000 row lies outside them.
        auto property = make(c.type, -1000, 1000, c.precision);
        EventRecorder recorder;
        property->setEventListener(&recorder);
        // Passing false sends no ValueChanged; the recorder sees only focus events below.
        ASSERT_TRUE(property->setBoundValue(c.model, false));
        MyLineEdit* edit = field(*property);
        QLabel* label = control(*property)->unitLabelWidget();
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown));
        if (c.unit != nullptr) {
            EXPECT_FALSE(label->isHidden());
            EXPECT_EQ(label->text(), QString::fromUtf8(c.unit));
        } else {
            EXPECT_TRUE(label->isHidden());
        }

        FocusWindow window(property->widget());
        ASSERT_TRUE(window.show());
        // Gives focus through the property rather than a click. The focused text shows more digits
        // than the idle text.
        property->setFocus(true);
        const QString focused = QString::fromLatin1(c.focused);
        EXPECT_TRUE(waitFor([&] { return edit->text() == focused; })) << edit->text().toStdString();
        // A model value arriving while the field has focus (an undo, a
        // computed gain) is shown at the field's precision too.
        ASSERT_TRUE(property->setBoundValue(c.model, false));
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(recorder.codes(), (std::vector<int>{FocusGained}));
        // Left without typing, the field keeps the model's value unrounded
        // and unclamped.
        property->setFocus(false);
        // Waits until focus has really left, because the FocusLost event and the reformatting
        // follow from it.
        ASSERT_TRUE(waitFor([&] { return !edit->hasFocus(); }));
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown));
        if (c.type != UnitType::Text) {
            EXPECT_NEAR(property->value().toDouble(), c.model.toDouble(), 1e-12);
        }
        EXPECT_EQ(recorder.codes(), (std::vector<int>{FocusGained, FocusLost}));
    }
}

// The settings change on its own drives the fields. Both texts and unit labels are redrawn from
// the stored model value, and no event reaches the model.
TEST_F(LineEditTest, SwitchingUnitsReconvertsWhatIsShownWithoutEvents)
{
    units().setMeasurementUnits(Imperial);
    auto distance = make(UnitType::Distance, 0, 100);
    auto temperature = make(UnitType::Temperature, -50, 50, 1);
    EventRecorder recorder;
    distance->setEventListener(&recorder);
    temperature->setEventListener(&recorder);
    ASSERT_TRUE(distance->setBoundValue(QStringLiteral("1"), false));
    ASSERT_TRUE(temperature->setBoundValue(QStringLiteral("20"), false));
    ASSERT_EQ(field(*distance)->text(), QStringLiteral("3.28"));

    units().setMeasurementUnits(Metric);
    EXPECT_EQ(field(*distance)->text(), QStringLiteral("1.00"));
    EXPECT_EQ(control(*distance)->unitLabelWidget()->text(), QStringLiteral("m"));
    EXPECT_EQ(distance->value().toDouble(), 1.0); // the model's value, not 3.28 ft as shown
    // A measurement switch leaves the temperature field as it was.
    EXPECT_EQ(field(*temperature)->text(), QStringLiteral("20.0")); // follows the temperature setting only

    units().setTemperatureUnits(Fahrenheit);
    EXPECT_EQ(field(*temperature)->text(), QStringLiteral("68.0"));
    EXPECT_EQ(control(*temperature)->unitLabelWidget()->text(), QStringLiteral("F"));
    EXPECT_NEAR(temperature->value().toDouble(), 20.0, 1e-9);
    EXPECT_TRUE(recorder.events.empty());
}

// Fields as the panels make them, each holding a model value; the units
// switched to the other system and back the way the settings switch does it,
// and the field clicked into in each. What it shows for editing is the model's
// value in the current units, not the rounded text of the other system
// converted back.
TEST_F(LineEditTest, UnitsSwitchedThereAndBackShowTheModelsValue)
{
    struct Row
    {
        const char* name;
        UnitType type;
        double minimum, maximum;
        int precision;
        double model;
        const char* metricShown;   // idle, then focused
        const char* metricFocused;
        const char* imperialShown; // feet or Fahrenheit
        const char* imperialFocused;
    };
    // Worked row: 1.5 m is 4.92126 ft, shown as 4.92. For temperature, 21.3 °C gives 21.3 × 1.8 +
    // 32 = 70.34 °F, shown as 70.3.
    const Row rows[] = {
        {"Quad_BackHeight", UnitType::Distance, -100, 100, 2, 1.5, "1.50", "1.5", "4.92", "4.92126"},
        {"Quad_FrontWidth", UnitType::Distance, 0, 300, 2, 16.0, "16.00", "16", "52.49", "52.4934"},
        // More decimals than the field shows: feet come from 1.23 m, not from 1.2.
        {"Beam_TopPosition", UnitType::Distance, -1000, 1000, 1, 1.23, "1.2", "1.23", "4.0", "4.03543"},
        {"EarHeight", UnitType::Distance, 0, 100, 2, 1.2, "1.20", "1.2", "3.94", "3.93701"},
        {"Temperature", UnitType::Temperature, -17.8, 48.9, 1, 21.3, "21.3", "21.3", "70.3", "70.34"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const bool temperature = row.type == UnitType::Temperature;
        // Temperature rows flip only the temperature setting and all other rows only the
        // measurement system, matching what each field follows.
        auto switchUnits = [temperature](bool other) {
            if (temperature)
                units().setTemperatureUnits(other ? Fahrenheit : Celsius);
            else
                units().setMeasurementUnits(other ? Imperial : Metric);
        };
        std::unique_ptr<BindableProperty> property(BindableProperty::createLineEdit(
            QLatin1String(row.name), row.type, 32, row.minimum, row.maximum, row.precision));
        EventRecorder recorder;
        property->setEventListener(&recorder);
        // A double is accepted as a model value directly, not only a string.
        ASSERT_TRUE(property->setBoundValue(row.model, false));
        FocusWindow window(property->widget());
        ASSERT_TRUE(window.show());
        MyLineEdit* edit = field(*property);

        // Metric, imperial, metric again: idle, clicked into, left with Tab.
        const struct
        {
            bool other;
            const char* shown;
            const char* focused;
        } steps[] = {{false, row.metricShown, row.metricFocused},
                     {true, row.imperialShown, row.imperialFocused},
                     {false, row.metricShown, row.metricFocused}};
        for (const auto& step : steps) {
            SCOPED_TRACE(step.other ? "imperial" : "metric");
            switchUnits(step.other);
            EXPECT_EQ(edit->text(), QLatin1String(step.shown));
            ASSERT_TRUE(clickInto(*property));
            EXPECT_EQ(edit->text(), QLatin1String(step.focused));
            QTest::keyClick(edit, Qt::Key_Tab);
            ASSERT_TRUE(waitFor([&] { return !edit->hasFocus(); }));
            EXPECT_EQ(edit->text(), QLatin1String(step.shown));
            // Exact equality, since only focus moved and the stored value must be untouched bit
            // for bit.
            EXPECT_EQ(property->value().toDouble(), row.model);
        }
        // Only the focus moved: the model was never told anything.
        EXPECT_EQ(recorder.codes(), (std::vector<int>{FocusGained, FocusLost, FocusGained, FocusLost, FocusGained,
                                                      FocusLost}));
    }
}

TEST_F(LineEditTest, ModelValuesOfTheWrongTypeAreRefusedAndLogged)
{
    // Number fields accept decimal strings with a point, doubles and ints; "1e-3" is accepted and
    // shows 0.00. Comma decimals, group separators, "nan", "inf", bools and an invalid QVariant
    // are refused. A text field refuses a double. A refused value leaves the earlier 7 showing.
    const struct
    {
        UnitType type;
        QVariant value;
        bool accepted;
        const char* shown;
    } cases[] = {
        {UnitType::Distance, QStringLiteral("12.5"), true, "12.50"},
        {UnitType::Distance, 2.5, true, "2.50"},
        {UnitType::Distance, 3, true, "3.00"},
        {UnitType::Distance, QStringLiteral("1e-3"), true, "0.00"},
        {UnitType::Distance, QStringLiteral("abc"), false, "7.00"},
        {UnitType::Distance, QStringLiteral("1,5"), false, "7.00"},
        {UnitType::Distance, QStringLiteral("1,000"), false, "7.00"},
        {UnitType::Distance, QStringLiteral("nan"), false, "7.00"},
        {UnitType::Distance, QStringLiteral("inf"), false, "7.00"},
        {UnitType::Distance, true, false, "7.00"},
        {UnitType::Distance, QVariant(), false, "7.00"},
        {UnitType::Text, QStringLiteral("Hall"), true, "Hall"},
        {UnitType::Text, 3.0, false, "7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString() + (c.type == UnitType::Text ? " on text" : " on number"));
        auto property = make(c.type, -10, 10);
        // Set before the listener is attached, so the setup value sends nothing to the recorder.
        ASSERT_TRUE(property->setBoundValue(QStringLiteral("7"), false));
        EventRecorder recorder;
        property->setEventListener(&recorder);
        test::LogCapture log;
        // Passing true asks for a ValueChanged event when the value is accepted, and that is the
        // only event expected.
        EXPECT_EQ(property->setBoundValue(c.value, true), c.accepted);
        EXPECT_EQ(field(*property)->text(), QString::fromLatin1(c.shown));
        const auto texts = log.texts();
        if (c.accepted) {
            EXPECT_TRUE(texts.empty());
            EXPECT_EQ(recorder.codes(), (std::vector<int>{ValueChanged}));
        } else {
            ASSERT_EQ(texts.size(), 1u);
            // Each refusal writes exactly one log line with this fixed message.
            EXPECT_EQ(texts[0], "Exception Property Control got an invalid property type occurred @ "
                                "'src/views/GridControl/LineEditPropertyImpl::onSetBoundValue() Line 613'");
            EXPECT_TRUE(recorder.events.empty());
        }
    }
}

TEST_F(LineEditTest, AModelValueDiscardsAPendingEdit)
{
    auto property = make(UnitType::Distance, 0, 100);
    EventRecorder recorder;
    property->setEventListener(&recorder);
    ASSERT_TRUE(property->setBoundValue(QStringLiteral("5"), false));
    FocusWindow window(property->widget());
    ASSERT_TRUE(window.show());
    ASSERT_TRUE(clickInto(*property));
    // "9" replaces the selected 5 but is not committed yet.
    QTest::keyClicks(field(*property), QStringLiteral("9"));
    ASSERT_TRUE(property->setBoundValue(QStringLiteral("3"), false));
    // The model value overwrites the pending "9", so leaving the field afterwards commits nothing.
    EXPECT_EQ(field(*property)->text(), QStringLiteral("3.00"));
    QTest::keyClick(field(*property), Qt::Key_Tab);
    EXPECT_EQ(recorder.codes(), (std::vector<int>{FocusGained, FocusLost}));
    EXPECT_EQ(field(*property)->text(), QStringLiteral("3.00"));
    EXPECT_DOUBLE_EQ(property->value().toDouble(), 3.0);
}

// The GUI-test tool reads and writes the control through three dynamic properties: the display
// text, the focus, and the bound value.
TEST_F(LineEditTest, TestToolTypesAndReadsThroughTheControlsProperties)
{
    auto property = make(UnitType::Distance, 0, 100);
    EventRecorder recorder;
    property->setEventListener(&recorder);
    ASSERT_TRUE(property->setBoundValue(QStringLiteral("5"), false));
    QWidget* control = property->widget();
    FocusWindow window(control);
    ASSERT_TRUE(window.show());

    EXPECT_EQ(control->property("squish_display_value").toString(), QStringLiteral("5.00"));
    EXPECT_EQ(control->property("squish_has_focus").toBool(), false);
    // Writing the focus property focuses the field the way a click would, and selects the editing
    // text.
    ASSERT_TRUE(control->setProperty("squish_has_focus", true));
    ASSERT_TRUE(waitFor([&] { return control->property("squish_has_focus").toBool(); }));
    ASSERT_TRUE(waitFor([&] { return field(*property)->selectedText() == QStringLiteral("5"); }));

    // Typed like a user: nothing is committed before the field is left.
    ASSERT_TRUE(control->setProperty("squish_display_value", QStringLiteral("12.5")));
    EXPECT_EQ(field(*property)->text(), QStringLiteral("12.5"));
    EXPECT_EQ(recorder.codes(), (std::vector<int>{FocusGained}));
    ASSERT_TRUE(control->setProperty("squish_has_focus", false));
    EXPECT_EQ(recorder.codes(), (std::vector<int>{FocusGained, ValueChanged, FocusLost}));
    EXPECT_DOUBLE_EQ(recorder.events[1].value.toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(control->property("squish_bound_value").toDouble(), 12.5);

    // Writing the bound value drives the model like an edit: one event when accepted.
    recorder.events.clear();
    ASSERT_TRUE(control->setProperty("squish_bound_value", QStringLiteral("2")));
    EXPECT_EQ(recorder.codes(), (std::vector<int>{ValueChanged}));
    EXPECT_DOUBLE_EQ(recorder.events[0].value.toDouble(), 2.0);
    recorder.events.clear();
    {
        test::LogCapture log;
        // An unparsable bound value is refused: no event and one log line.
        control->setProperty("squish_bound_value", QStringLiteral("x"));
        EXPECT_TRUE(recorder.events.empty());
        EXPECT_EQ(log.texts().size(), 1u);
    }

    // A display value that is not text is logged and ignored.
    test::LogCapture log;
    // A display value must be a string. An int leaves the field's text as it was and is logged.
    control->setProperty("squish_display_value", 42);
    EXPECT_EQ(field(*property)->text(), QStringLiteral("2.00"));
    const auto texts = log.texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "Exception QVariant is not of type String expected by API. occurred @ "
                        "'src/views/GridControl/LineEditPropertyImpl::squish_set_display_value() Line 455'");
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(LineEditTest, DisablingWithResetCommitsThePendingEditThenEmptiesSilently)
{
    auto property = make(UnitType::Distance, 0, 100);
    EventRecorder recorder;
    property->setEventListener(&recorder);
    ASSERT_TRUE(property->setBoundValue(QStringLiteral("5"), false));
    FocusWindow window(property->widget());
    ASSERT_TRUE(window.show());
    ASSERT_TRUE(clickInto(*property));
    QTest::keyClicks(field(*property), QStringLiteral("8"));

    // The second argument asks for a reset. The pending "8" is committed first, with its
    // ValueChanged between the focus events, and then the field is emptied without an event.
    property->setEnabled(false, true);
    EXPECT_EQ(recorder.codes(), (std::vector<int>{FocusGained, ValueChanged, FocusLost}));
    EXPECT_DOUBLE_EQ(recorder.events[1].value.toDouble(), 8.0);
    MyLineEdit* edit = field(*property);
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_FALSE(edit->hasFocus());
    // A disabled field is also read-only and cannot take focus.
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_EQ(edit->focusPolicy(), Qt::NoFocus);

    // Re-enabling without a reset restores editing and focus, sends no event and leaves the text
    // empty.
    property->setEnabled(true, false);
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_EQ(edit->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(recorder.events.size(), 3u);
}

TEST_F(LineEditTest, ThemeStylesTheFieldAndNumbersUseTheInterfaceFont)
{
    auto number = make(UnitType::Distance);
    auto text = make(UnitType::Text);
    // Before any theme is applied, a number field carries only a font rule. Numbers are
    // right-aligned with a validator; text is left-aligned with none.
    EXPECT_EQ(field(*number)->styleSheet(), QStringLiteral("QLineEdit { font-family: \"Montserrat\"; }"));
    EXPECT_EQ(field(*number)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(field(*text)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_NE(field(*number)->validator(), nullptr);
    EXPECT_EQ(field(*text)->validator(), nullptr);
    EXPECT_EQ(number->widget()->objectName(), kName);
    EXPECT_EQ(field(*number)->objectName(), kName + QStringLiteral("Edit"));
    EXPECT_EQ(control(*number)->unitLabelWidget()->objectName(), kName + QStringLiteral("Label"));

    number->onThemeChanged(UiTypes::Day);
    // A Day number field gets borders, colours and the font, with a separate rule for its disabled
    // look.
    EXPECT_EQ(field(*number)->styleSheet(),
              QStringLiteral("QLineEdit { border: none; border-bottom: 0.5px solid #aaaaaa; color: #000000; "
                             "font-family: Montserrat; } QLineEdit:disabled { border: none; border-bottom: "
                             "0.5px solid #aaaaaa; color: #aaaaaa; }"));
    text->onThemeChanged(UiTypes::Night);
    EXPECT_EQ(field(*text)->styleSheet(),
              QStringLiteral("QLineEdit { border: none; border-bottom: 0.5px solid #777777; color: #FFFFFF; } "
                             "QLineEdit:disabled { border: none; border-bottom: 0.5px solid #575757; color: "
                             "#575757; }"));
    // Any value other than Day looks like Night.
    number->onThemeChanged(static_cast<UiTypes::UiTheme>(7));
    EXPECT_TRUE(field(*number)->styleSheet().contains(QStringLiteral("#FFFFFF")));
}

// Distance needs conversion only in Imperial, and temperature only in Fahrenheit. Angle needs it
// even in Metric, since radians are shown as degrees.
TEST_F(LineEditTest, UnitSettingSlotsFollowTheSettings)
{
    auto distance = make(UnitType::Distance);
    auto angle = make(UnitType::Angle);
    auto temperature = make(UnitType::Temperature);
    auto* d = control(*distance);
    auto* a = control(*angle);
    auto* t = control(*temperature);
    EXPECT_FALSE(d->doesRequireConversion());
    EXPECT_TRUE(a->doesRequireConversion());
    EXPECT_FALSE(t->doesRequireConversion());
    units().setMeasurementUnits(Imperial);
    EXPECT_TRUE(d->doesRequireConversion());
    // The event enumeration index is 1 once the field's own setting is the non-metric one and 0
    // otherwise, so temperature stays 0 under Imperial measurement.
    EXPECT_EQ(d->indexOfEventEnumeration(), 1);
    EXPECT_EQ(t->indexOfEventEnumeration(), 0);
    EXPECT_FALSE(t->doesRequireConversion());
    units().setTemperatureUnits(Fahrenheit);
    EXPECT_TRUE(t->doesRequireConversion());
    // Reachable through the meta-object system, as the GUI-test tool calls them.
    int index = -1;
    // invokeMethod succeeds only for methods registered with the meta-object system, so this also
    // checks that the method is reachable by name.
    ASSERT_TRUE(QMetaObject::invokeMethod(t, "indexOfEventEnumeration", Q_RETURN_ARG(int, index)));
    EXPECT_EQ(index, 1);
}
