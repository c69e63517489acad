// The array panel, attached to a loudspeaker entity list as the loudspeakers
// tab attaches it, with a stand-in for the loudspeaker adapter on the list's
// change interface. Shown offscreen and driven with real key and mouse events.
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"
#include "src/views/Tabs/BaseComponents/IEntityChangeListener.h"
#include "src/views/Tabs/Speaker/BeamSpeakerPropertiesControl.h"
#include "src/views/Tabs/tests/ListRecorder.h"
#include "testing/GridTestSupport.h"
#include "testing/LogCapture.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>

using namespace quanvel;
using namespace quanvel::test;

namespace {

constexpr Id kArray = 7;

// Takes the role of the loudspeaker adapter: records what the list hands it
// and, where a rule is set for a property, stores the value as the model keeps
// it and pushes the model's value back into the panel through the list.
class StandInAdapter : public ListRecorder
{
public:
    // The last value change of that name, or an invalid variant.
    QVariant last(const QString& name) const
    {
        for (auto it = values.rbegin(); it != values.rend(); ++it)
            if (it->name == name)
                return it->value;
        return {};
    }
    std::vector<QVariant> all(const QString& name) const
    {
        std::vector<QVariant> result;
        for (const Value& v : values)
            if (v.name == name)
                result.push_back(v.value);
        return result;
    }

    EntitySelectionControl* list = nullptr;
    // Property name -> (value received) -> value pushed back.
    std::map<QString, std::function<QVariant(const QVariant&)>> rules;

protected:
    void answer(Id, const QString& name, const QVariant& value) override
    {
        const auto rule = rules.find(name);
        if (rule != rules.end())
            list->updatePropertyValue(name, rule->second(value));
    }
};

class ArrayPanel : public ::testing::Test
{
protected:
    ArrayPanel() : list(EntitySelectionControl::Loudspeakers, QStringLiteral("SpeakerTab"))
    {
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(&list);
        layout->addWidget(panel.widget());
        list.setPropertiesGrid(&panel);
        list.setEntityChangeListener(&adapter);
        adapter.list = &list;
        list.addEntity(kArray, QStringLiteral("Array 1"), false, true, false, QColor(), false);
        list.setSelectedEntities({kArray});
        window.resize(1100, 900);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QWidget* widget(const QString& name) const { return panel.property(name)->widget(); }
    QLineEdit* edit(const QString& name) const { return widget(name)->findChild<QLineEdit*>(); }
    QComboBox* combo(const QString& name) const { return qobject_cast<QComboBox*>(widget(name)); }

    // A row is shown when its caption and control are (nulls do not count).
    bool rowShown(const QString& key) const
    {
        const auto& table = panel.beamRowTable();
        const auto it = table.find(key);
        EXPECT_NE(it, table.end()) << key.toStdString();
        if (it == table.end())
            return false;
        const QWidget* parts[] = {it->second.caption, it->second.control};
        return std::all_of(std::begin(parts), std::end(parts),
                           [&](const QWidget* w) { return w == nullptr || w->isVisibleTo(panel.widget()); });
    }

    // Which of the steering, spreading and smoothing rows of a beam are shown, as "SPM" letters.
    QString shapeRows(int beam) const
    {
        QString shown;
        if (rowShown(QStringLiteral("Beam_SteeringAngle%1").arg(beam)))
            shown += QLatin1Char('S');
        if (rowShown(QStringLiteral("Beam_SpreadingAngle%1").arg(beam)))
            shown += QLatin1Char('P');
        if (rowShown(QStringLiteral("Beam_Smoothing%1").arg(beam)))
            shown += QLatin1Char('M');
        return shown;
    }

    bool hiddenSwitches() const
    {
        for (const char* name : {"Beam_AutoManual1", "Beam_AutoManual2", "Beam_EvenessMaxSpl1", "Beam_EvenessMaxSpl2",
                                 "Beam_BeamSelection"})
            if (widget(QString::fromLatin1(name))->isVisibleTo(panel.widget()))
                return false;
        return true;
    }

    QString columnColour(int beam) const
    {
        const QString sheet = panel.beamFrame(beam)->styleSheet();
        const int hash = sheet.indexOf(QLatin1Char('#'));
        return hash < 0 ? QString() : sheet.mid(hash, 7);
    }

    // Types the text into a field and commits it with Return, as a user does.
    void type(const QString& name, const QString& text)
    {
        QLineEdit* e = edit(name);
        QTest::mouseClick(e, Qt::LeftButton, Qt::NoModifier, e->rect().center());
        ASSERT_TRUE(waitFor([e] { return e->hasFocus(); }));
        // The field selects its text once it has the focus.
        ASSERT_TRUE(waitFor([e] { return e->hasSelectedText(); }));
        QTest::keyClicks(e, text);
        const std::size_t before = adapter.values.size();
        QTest::keyClick(e, Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return adapter.values.size() > before; }));
    }

    // Steps through the options of a combo box with the arrow keys, as a user
    // does without opening the list.
    void choose(const QString& name, Qt::Key key, int steps = 1)
    {
        QComboBox* c = combo(name);
        c->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(waitFor([c] { return c->hasFocus(); }));
        for (int i = 0; i < steps; ++i)
            QTest::keyClick(c, key);
    }

    QWidget window;
    BeamSpeakerPropertiesControl panel;
    StandInAdapter adapter;
    EntitySelectionControl list;
};

} // namespace

TEST_F(ArrayPanel, StartsSingleBeamWithTheSecondColumnEmpty)
{
    EXPECT_EQ(panel.widget()->objectName(), QStringLiteral("BeamSpeakerPropertiesGridControl"));
    EXPECT_FALSE(panel.dualBeams());
    EXPECT_EQ(panel.selectedBeam(), 1);
    EXPECT_TRUE(rowShown(QStringLiteral("Title1")));
    EXPECT_FALSE(rowShown(QStringLiteral("Title2")));
    EXPECT_FALSE(panel.beamDivider()->isVisibleTo(panel.widget()));
    // The second column's frame stays, empty.
    EXPECT_TRUE(panel.beamFrame(2)->isVisibleTo(panel.widget()));
    for (const auto& [key, entry] : panel.beamRowTable()) {
        if (entry.secondBeam) {
            EXPECT_FALSE(rowShown(key)) << key.toStdString();
        }
    }
    EXPECT_EQ(shapeRows(1), QStringLiteral("SPM"));
    EXPECT_TRUE(hiddenSwitches());
    EXPECT_EQ(panel.property(QStringLiteral("Beam_Smoothing1"))->value(), QVariant(true));
    EXPECT_EQ(panel.property(QStringLiteral("Beam_Smoothing2"))->value(), QVariant(true));
    EXPECT_EQ(columnColour(1), QStringLiteral("#F8F8F8"));
    EXPECT_EQ(columnColour(2), QStringLiteral("#F8F8F8"));
}

// Model values pushed by the adapter, in order, and the shape rows of both
// beams afterwards ("" when the beam-2 rows are hidden as a whole).
TEST(ArrayPanelRows, FollowPushedBeamCountAndShapes)
{
    const QString dual = QStringLiteral("Dual (Dante)");
    const QString single = QStringLiteral("Single");
    const QString steer = QStringLiteral("Steer / Spread");
    const QString flat = QStringLiteral("Flat Floor");
    const QString raked = QStringLiteral("Raked Floor");
    struct Push
    {
        const char* name;
        QString value;
    };
    struct Case
    {
        const char* what;
        std::vector<Push> pushes;
        const char* beam1;
        const char* beam2;
        bool dual;
    };
    const Case cases[] = {
        {"dual shows the second column", {{"Beam_Beams", dual}}, "SPM", "SPM", true},
        {"single hides it again", {{"Beam_Beams", dual}, {"Beam_Beams", single}}, "SPM", "", false},
        {"flat floor hides spreading", {{"Beam_Manual1", flat}}, "SM", "", false},
        {"raked floor hides all three", {{"Beam_Manual1", raked}}, "", "", false},
        {"steer / spread shows them again", {{"Beam_Manual1", raked}, {"Beam_Manual1", steer}}, "SPM", "", false},
        {"a second-beam shape while single changes no row", {{"Beam_Manual2", raked}}, "SPM", "", false},
        {"dual shows every second-beam row whatever its shape",
         {{"Beam_Manual2", raked}, {"Beam_Beams", dual}},
         "SPM",
         "SPM",
         true},
        {"until its shape is pushed", {{"Beam_Beams", dual}, {"Beam_Manual2", raked}}, "SPM", "", true},
        {"flat floor on the second beam", {{"Beam_Beams", dual}, {"Beam_Manual2", flat}}, "SPM", "SM", true},
        // The second push of the same count is no change: the raked rows stay hidden.
        {"the same count twice updates the rows once",
         {{"Beam_Beams", dual}, {"Beam_Manual2", raked}, {"Beam_Beams", dual}},
         "SPM",
         "",
         true},
        {"the first beam's shape stays through count changes",
         {{"Beam_Manual1", raked}, {"Beam_Beams", dual}, {"Beam_Beams", single}},
         "",
         "",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BeamSpeakerPropertiesControl fresh;
        for (const Push& p : c.pushes)
            EXPECT_TRUE(fresh.updateBoundPropertyValue(QString::fromLatin1(p.name), p.value));
        auto shown = [&](const QString& key) {
            const auto& e = fresh.beamRowTable().at(key);
            return (e.caption == nullptr || e.caption->isVisibleTo(fresh.widget())) &&
                   (e.control == nullptr || e.control->isVisibleTo(fresh.widget()));
        };
        auto rows = [&](int beam) {
            QString s;
            if (shown(QStringLiteral("Beam_SteeringAngle%1").arg(beam)))
                s += QLatin1Char('S');
            if (shown(QStringLiteral("Beam_SpreadingAngle%1").arg(beam)))
                s += QLatin1Char('P');
            if (shown(QStringLiteral("Beam_Smoothing%1").arg(beam)))
                s += QLatin1Char('M');
            return s;
        };
        EXPECT_EQ(rows(1), QString::fromLatin1(c.beam1));
        EXPECT_EQ(rows(2), QString::fromLatin1(c.beam2));
        EXPECT_EQ(fresh.dualBeams(), c.dual);
        EXPECT_EQ(shown(QStringLiteral("Title2")), c.dual);
        EXPECT_EQ(shown(QStringLiteral("Beam_MainGain2")), c.dual);
        EXPECT_EQ(fresh.beamDivider()->isVisibleTo(fresh.widget()), c.dual);
        for (const char* name : {"Beam_AutoManual1", "Beam_AutoManual2", "Beam_EvenessMaxSpl1", "Beam_EvenessMaxSpl2",
                                 "Beam_BeamSelection"})
            EXPECT_FALSE(fresh.property(QString::fromLatin1(name))->widget()->isVisibleTo(fresh.widget())) << name;
        // Count changes do not recolour the columns.
        EXPECT_TRUE(fresh.beamFrame(1)->styleSheet().contains(QLatin1String("#F8F8F8")));
        EXPECT_TRUE(fresh.beamFrame(2)->styleSheet().contains(QLatin1String("#F8F8F8")));
    }
}

// The user's own choices take the same road, and the adapter hears of each.
TEST_F(ArrayPanel, ChoicesMadeWithTheKeyboardShowRowsAndReachTheAdapter)
{
    choose(QStringLiteral("Beam_Beams"), Qt::Key_Down);
    ASSERT_TRUE(panel.dualBeams());
    EXPECT_EQ(adapter.last(QStringLiteral("Beam_Beams")), QVariant(QStringLiteral("Dual (Dante)")));
    EXPECT_EQ(adapter.values.back().id, kArray);
    EXPECT_EQ(adapter.values.back().kind, Text);
    EXPECT_EQ(shapeRows(2), QStringLiteral("SPM"));
    EXPECT_TRUE(hiddenSwitches());

    choose(QStringLiteral("Beam_Manual2"), Qt::Key_Down, 2);
    EXPECT_EQ(adapter.last(QStringLiteral("Beam_Manual2")), QVariant(QStringLiteral("Raked Floor")));
    EXPECT_EQ(shapeRows(2), QString());
    EXPECT_EQ(shapeRows(1), QStringLiteral("SPM"));
    QTest::keyClick(combo(QStringLiteral("Beam_Manual2")), Qt::Key_Up);
    EXPECT_EQ(shapeRows(2), QStringLiteral("SM"));

    choose(QStringLiteral("Beam_Manual1"), Qt::Key_Down);
    EXPECT_EQ(shapeRows(1), QStringLiteral("SM"));

    choose(QStringLiteral("Beam_Beams"), Qt::Key_Up);
    EXPECT_EQ(adapter.last(QStringLiteral("Beam_Beams")), QVariant(QStringLiteral("Single")));
    EXPECT_FALSE(panel.dualBeams());
    EXPECT_FALSE(rowShown(QStringLiteral("Title2")));
    EXPECT_FALSE(panel.beamDivider()->isVisibleTo(panel.widget()));
    EXPECT_TRUE(hiddenSwitches());
}

// Where the user edits decides which beam column is the selected one: the
// adapter is told each time, and the columns take the theme's colours.
TEST_F(ArrayPanel, EditingABeamSelectsItsColumn)
{
    panel.updateBoundPropertyValue(QStringLiteral("Beam_Beams"), QStringLiteral("Dual (Dante)"));
    const QString selection = QStringLiteral("Beam_BeamSelection");

    struct Step
    {
        const char* what;
        std::function<void()> act;
        int selectedBeam;
        const char* beam1;
        const char* beam2;
        int selectionEvents; // new Beam_BeamSelection reports
        QVariant reported;
    };
    auto clickInto = [this](const char* name) {
        return [this, name] {
            QLineEdit* e = edit(QString::fromLatin1(name));
            QTest::mouseClick(e, Qt::LeftButton, Qt::NoModifier, e->rect().center());
            ASSERT_TRUE(waitFor([e] { return e->hasFocus(); }));
        };
    };
    auto toggle = [this](const char* name) {
        return [this, name] {
            QWidget* w = widget(QString::fromLatin1(name));
            QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        };
    };
    const Step steps[] = {
        {"into a second-beam field", clickInto("Beam_MainGain2"), 2, "#F8F8F8", "#f3f3f3", 1, true},
        {"back into a first-beam field", clickInto("Beam_SteeringAngle1"), 1, "#f3f3f3", "#F8F8F8", 1, false},
        {"leaving the panel keeps it", clickInto("Beam_PosX"), 1, "#f3f3f3", "#F8F8F8", 0, QVariant()},
        {"second-beam smoothing switched", toggle("Beam_Smoothing2"), 2, "#F8F8F8", "#f3f3f3", 1, true},
        {"the same beam again still reports", clickInto("Beam_TopRearAngle2"), 2, "#F8F8F8", "#f3f3f3", 1, true},
        {"night theme", [this] { panel.onThemeChanged(UiTypes::Night); }, 2, "#141414", "#242424", 0, QVariant()},
        {"pushed selection", [this] { panel.updateBoundPropertyValue(QStringLiteral("Beam_BeamSelection"), false); },
         1, "#242424", "#141414", 0, QVariant()},
        {"day theme", [this] { panel.onThemeChanged(UiTypes::Day); }, 1, "#f3f3f3", "#F8F8F8", 0, QVariant()},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const std::size_t before = adapter.all(selection).size();
        s.act();
        const auto reports = adapter.all(selection);
        ASSERT_EQ(reports.size() - before, std::size_t(s.selectionEvents));
        if (s.selectionEvents > 0) {
            EXPECT_EQ(reports.back(), s.reported);
            EXPECT_EQ(adapter.values.back().kind, Bool);
        }
        EXPECT_EQ(panel.selectedBeam(), s.selectedBeam);
        EXPECT_EQ(columnColour(1), QString::fromLatin1(s.beam1));
        EXPECT_EQ(columnColour(2), QString::fromLatin1(s.beam2));
    }
    // Single beam: both columns in the plain colour, whatever is selected.
    panel.updateBoundPropertyValue(QStringLiteral("Beam_Beams"), QStringLiteral("Single"));
    panel.onThemeChanged(UiTypes::Day);
    EXPECT_EQ(columnColour(1), QStringLiteral("#F8F8F8"));
    EXPECT_EQ(columnColour(2), QStringLiteral("#F8F8F8"));
}

// A value the model did not keep as typed: the adapter pushes back what the
// model holds during the commit, and the field shows that, not the typed text.
// Pitch goes to the model with the opposite sign and comes back negated.
TEST_F(ArrayPanel, ShowsTheValueTheModelKept)
{
    double modelPitch = 0.0;
    adapter.rules[QStringLiteral("Cluster_Gain")] = [](const QVariant& v) {
        return QVariant(std::min(v.toDouble(), 6.0)); // the array's maximum gain
    };
    adapter.rules[QStringLiteral("Beam_PitchPosition")] = [&](const QVariant& v) {
        modelPitch = -std::max(-0.5, std::min(v.toDouble(), 0.5)); // the model's pitch limits
        return QVariant(-modelPitch);
    };
    struct Case
    {
        const char* field;
        const char* typed;
        double received; // model units
        const char* shown;
    };
    const Case cases[] = {
        {"Cluster_Gain", "-12.5", -12.5, "-12.5"},
        {"Cluster_Gain", "20", 20.0, "6.0"},
        {"Cluster_Gain", "90", 60.0, "6.0"}, // the field's own limit first
        {"Beam_PitchPosition", "10", 10.0 * M_PI / 180.0, "10.0"},
        {"Beam_PitchPosition", "-45", -45.0 * M_PI / 180.0, "-28.6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        type(QString::fromLatin1(c.field), QString::fromLatin1(c.typed));
        const auto& v = adapter.values.back();
        EXPECT_EQ(v.id, kArray);
        EXPECT_EQ(v.kind, Double);
        EXPECT_NEAR(v.value.toDouble(), c.received, 1e-9);
        // Shown as the model holds it once the field is left.
        QLineEdit* away = edit(QStringLiteral("Beam_PosX"));
        QTest::mouseClick(away, Qt::LeftButton, Qt::NoModifier, away->rect().center());
        ASSERT_TRUE(waitFor([away] { return away->hasFocus(); }));
        EXPECT_EQ(edit(QString::fromLatin1(c.field))->text(), QString::fromLatin1(c.shown));
    }
    EXPECT_NEAR(modelPitch, 0.5, 1e-12);

    // A pitch pushed from the model without any typing.
    ASSERT_TRUE(list.updatePropertyValue(kArray, QStringLiteral("Beam_PitchPosition"), -(-0.2)));
    EXPECT_EQ(edit(QStringLiteral("Beam_PitchPosition"))->text(), QStringLiteral("11.5"));
}

TEST(ArrayPanelBuild, AWrongBeamNumberIsLoggedAndThrown)
{
    BeamSpeakerPropertiesControl panel;
    LogCapture log;
    EXPECT_THROW(panel.bindBeamProperties(3), std::logic_error);
    EXPECT_THROW(panel.setupBeamProperties(0), std::logic_error);
    const auto lines = log.texts();
    EXPECT_TRUE(contains(lines, "Wrong number of beams specified"));
    EXPECT_TRUE(contains(lines, "src/views/Tabs/Speaker/BeamSpeakerPropertiesControl::bindBeamProperties() Line 362"));
    EXPECT_TRUE(contains(lines, "src/views/Tabs/Speaker/BeamSpeakerPropertiesControl::setupBeamProperties() Line 528"));
}
