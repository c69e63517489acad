// The SPL display settings panel with its colour-range slider wired as the
// loudspeakers tab wires them, shown offscreen and driven with real key, mouse
// and wheel events.
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/data/SplTypes.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/Tabs/BaseComponents/SPLVerticalRangeSliderWidget.h"
#include "src/views/Tabs/Speaker/SplNames.h"
#include "src/views/Tabs/Speaker/SplPropertiesControl.h"
#include "testing/FreshProject.h"
#include "testing/GridTestSupport.h"

#include <QAbstractItemView>
#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

using namespace quanvel;
using namespace quanvel::test;

namespace {

// Records the panel's events and passes them on to the SPL map adapter when one is set.
class Listener : public IBindablePropertyEventListener
{
public:
    void onBoundPropertyChanged(BoundPropertyEvent eventType, const QString& name, const QVariant& value) override
    {
        events.push_back({eventType, name, value});
        if (next != nullptr)
            next->onBoundPropertyChanged(eventType, name, value);
    }
    // "name value" of each value change, modes as their codes; the rest is dropped.
    QStringList take()
    {
        QStringList texts;
        for (const RecordedEvent& e : events) {
            if (e.code != ValueChanged)
                continue;
            const QString value = e.value.userType() == SplTypes::ModeTypeId()
                                      ? QStringLiteral("mode %1").arg(int(SplTypes::ModeFromVariant(e.value)))
                                      : e.value.toString();
            texts << e.name + QLatin1Char(' ') + value;
        }
        events.clear();
        return texts;
    }
    std::vector<RecordedEvent> events;
    IBindablePropertyEventListener* next = nullptr;
};

QString str(const QStringList& l)
{
    return l.join(QStringLiteral(", "));
}

class SplPanel : public ::testing::Test
{
protected:
    SplPanel()
    {
        // As the loudspeakers tab sets the slider up and wires it.
        slider = new SPLVerticalRangeSliderWidget();
        slider->setMinimum(36);
        slider->setMaximum(132);
        slider->setFixedWidth(120);
        slider->setFixedHeight(300);
        slider->setHandleEdgeDimensions(60, 10);
        slider->setSliderBarHeight(1100);
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(panel.widget());
        layout->addWidget(slider);
        panel.setColorMapSlider(slider);
        QObject::connect(slider, &VerticalRangeSliderWidget::lowValueChanged,
                         [this](double level) { panel.setLowerFromSlider(level); });
        QObject::connect(slider, &VerticalRangeSliderWidget::highValueChanged,
                         [this](double level) { panel.setUpperFromSlider(level); });
        panel.setSliderValues(panel.lowerDb(), panel.upperDb());
        panel.setEventListener(&listener);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QWidget* widget(const QString& name) const { return panel.property(name)->widget(); }
    QLineEdit* edit(const QString& name) const { return widget(name)->findChild<QLineEdit*>(); }
    QComboBox* combo(const QString& name) const { return qobject_cast<QComboBox*>(widget(name)); }
    QString shown(const QString& name) const { return panel.property(name)->value().toString(); }

    void type(const QString& name, const QString& text)
    {
        QLineEdit* e = edit(name);
        QTest::mouseClick(e, Qt::LeftButton, Qt::NoModifier, e->rect().center());
        ASSERT_TRUE(waitFor([e] { return e->hasFocus() && e->hasSelectedText(); }));
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
        ASSERT_TRUE(waitFor([e] { return e->hasFocus() && e->hasSelectedText(); }));
    }

    // Opens the list with the mouse, walks to the option with the arrow keys
    // and takes it with Return, as a user does; then lets the list's deferred
    // commit run.
    void choose(const QString& name, const QString& option)
    {
        QComboBox* c = combo(name);
        QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, c->rect().center());
        QAbstractItemView* list = c->view();
        ASSERT_TRUE(waitFor([list] { return list->isVisible(); }));
        const int target = c->findText(option);
        ASSERT_GE(target, 0);
        const int from = list->currentIndex().row();
        for (int i = 0; i < std::abs(target - from); ++i)
            QTest::keyClick(list, target > from ? Qt::Key_Down : Qt::Key_Up);
        QTest::keyClick(list, Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return !list->isVisible() && c->currentText() == option; }));
        QCoreApplication::processEvents();
    }
    void chooseMode(const QString& option) { choose(QStringLiteral("Spl_Mode"), option); }
    void focusElsewhere()
    {
        QWidget* w = widget(QStringLiteral("Spl_Res"));
        w->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(waitFor([w] { return w->hasFocus(); }));
        listener.take();
    }

    QWidget window;
    SplPropertiesControl panel;
    SPLVerticalRangeSliderWidget* slider = nullptr; // the window's
    Listener listener;
};

double hertz(int mode, int band)
{
    return SplFrequencyForLabel(mode, SplFrequencyLabels(mode).at(band));
}

} // namespace

TEST(SplPanelNames, ModesResolutionsAndBands)
{
    EXPECT_EQ(SplModeNameList(), QStringList({"Octave", "1/3 Octave", "All Bands", "Vocal Bands"}));
    EXPECT_EQ(SplResolutionNameList(), QStringList({"High", "Medium", "Low"}));
    const std::pair<const char*, int> modes[] = {{"octave", 1}, {"1/3 OCTAVE", 3}, {"All Bands", -1},
                                                 {"vocal bands", -2}, {"Third", 0}, {"", 0}};
    for (const auto& [name, code] : modes)
        EXPECT_EQ(SplModeFromName(QString::fromLatin1(name)), code) << name;
    const std::pair<const char*, int> resolutions[] = {{"high", 0}, {"Medium", 1}, {"LOW", 2}, {"Fine", 3}};
    for (const auto& [name, code] : resolutions)
        EXPECT_EQ(SplResolutionFromName(QString::fromLatin1(name)), code) << name;
    EXPECT_EQ(SplResolutionName(2), QStringLiteral("Low"));
    EXPECT_EQ(SplResolutionName(3), QStringLiteral("Medium"));
    const std::pair<double, int> metres[] = {{0.5, 0}, {1.0, 1}, {2.0, 2}, {0.75, 3}, {0.0, 3}};
    for (const auto& [m, code] : metres) {
        EXPECT_EQ(SplResolutionFromMetres(m), code) << m;
        EXPECT_EQ(SplResolutionMetres(code), code == 3 ? 0.0 : m);
    }

    // Bands: each label gives its centre and back; between two centres the
    // nearer wins, halfway the first; far above all of them no band is near.
    for (int mode : {-1, -2}) {
        const QStringList labels = SplFrequencyLabels(mode);
        ASSERT_EQ(labels.size(), 1) << mode; // one band over the whole range
        EXPECT_EQ(SplLabelForFrequency(mode, SplFrequencyForLabel(mode, labels[0])), labels[0]);
    }
    for (int mode : {1, 3}) {
        SCOPED_TRACE(mode);
        const QStringList labels = SplFrequencyLabels(mode);
        ASSERT_GE(labels.size(), 2);
        for (const QString& label : labels)
            EXPECT_EQ(SplLabelForFrequency(mode, SplFrequencyForLabel(mode, label)), label);
        const double a = hertz(mode, 0), b = hertz(mode, 1);
        EXPECT_EQ(SplLabelForFrequency(mode, a + 0.4 * (b - a)), labels[0]);
        EXPECT_EQ(SplLabelForFrequency(mode, a + 0.6 * (b - a)), labels[1]);
        EXPECT_EQ(SplLabelForFrequency(mode, (a + b) / 2), labels[0]);
        EXPECT_EQ(SplLabelForFrequency(mode, 0.0), labels[0]);
        EXPECT_EQ(SplLabelForFrequency(mode, 3.0 * hertz(mode, labels.size() - 1)), QString());
        EXPECT_EQ(SplFrequencyForLabel(mode, QStringLiteral("no band")), 0.0);
    }
    EXPECT_TRUE(SplFrequencyLabels(0).isEmpty());
    EXPECT_EQ(SplLabelForFrequency(0, 1000), QString());
}

TEST_F(SplPanel, StartsAtTheDefaultsOfANewProject)
{
    EXPECT_EQ(panel.widget()->objectName(), QStringLiteral("SplPropertiesControl"));
    EXPECT_EQ(panel.mode(), -2);
    EXPECT_EQ(panel.modeName(), QStringLiteral("Vocal Bands"));
    EXPECT_EQ(shown(QStringLiteral("Spl_Mode")), QStringLiteral("Vocal Bands"));
    EXPECT_EQ(shown(QStringLiteral("Spl_Res")), QStringLiteral("Medium"));
    EXPECT_EQ(panel.lowerDb(), 80);
    EXPECT_EQ(panel.upperDb(), 112);
    EXPECT_DOUBLE_EQ(panel.property(QStringLiteral("Spl_Max_dB"))->value().toDouble(), 112);
    EXPECT_DOUBLE_EQ(panel.property(QStringLiteral("Spl_Min_dB"))->value().toDouble(), 80);
    EXPECT_EQ(slider->getLowerValue(), 80);
    EXPECT_EQ(slider->getUpperValue(), 112);
    QStringList options;
    for (int i = 0; i < combo(QStringLiteral("Spl_Freq"))->count(); ++i)
        options << combo(QStringLiteral("Spl_Freq"))->itemText(i);
    EXPECT_EQ(options, SplFrequencyLabels(-2));
    auto* button = panel.widget()->findChild<QAbstractButton*>(QStringLiteral("Spl_Adjust_Spl_Range"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Adjust range to data"));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(str(listener.take()), "Spl_Adjust_Spl_Range false");
}

// Typed levels keep the lower one below the upper one; the slider follows and
// reports every value that changes, so an accepted level that moves a handle
// reaches the listener twice.
TEST_F(SplPanel, TypedLevelsKeepTheirOrderAndMoveTheSlider)
{
    struct Case
    {
        const char* field;
        const char* typed;
        const char* reported;
        double lower, upper; // fields, slider and stored range afterwards
    };
    const Case cases[] = {
        {"Spl_Min_dB", "120", "Spl_Min_dB 80", 80, 112},
        {"Spl_Min_dB", "112", "Spl_Min_dB 80", 80, 112},
        {"Spl_Min_dB", "70", "Spl_Min_dB 70, Spl_Min_dB 70", 70, 112},
        {"Spl_Max_dB", "70", "Spl_Max_dB 112", 70, 112},
        {"Spl_Max_dB", "60", "Spl_Max_dB 112", 70, 112},
        {"Spl_Max_dB", "100", "Spl_Max_dB 100, Spl_Max_dB 100", 70, 100},
        {"Spl_Max_dB", "100", "Spl_Max_dB 100", 70, 100}, // the slider already shows it
        {"Spl_Max_dB", "200", "Spl_Max_dB 132, Spl_Max_dB 132", 70, 132}, // the field's limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        focusElsewhere();
        type(QString::fromLatin1(c.field), QString::fromLatin1(c.typed));
        EXPECT_EQ(str(listener.take()), c.reported);
        EXPECT_DOUBLE_EQ(panel.property(QStringLiteral("Spl_Min_dB"))->value().toDouble(), c.lower);
        EXPECT_DOUBLE_EQ(panel.property(QStringLiteral("Spl_Max_dB"))->value().toDouble(), c.upper);
        EXPECT_EQ(slider->getLowerValue(), c.lower);
        EXPECT_EQ(slider->getUpperValue(), c.upper);
        EXPECT_EQ(panel.lowerDb(), c.lower);
        EXPECT_EQ(panel.upperDb(), c.upper);
    }
}

// What the slider does comes back into the fields and to the listener.
TEST_F(SplPanel, SliderMovesReachTheFieldsAndTheListener)
{
    struct Step
    {
        const char* what;
        std::function<void()> act;
        const char* reported;
        double lower, upper;
    };
    auto wheel = [this](int delta) {
        return [this, delta] {
            const QPoint pos = slider->rect().center();
            QWheelEvent event(pos, slider->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(slider, &event);
        };
    };
    const Step steps[] = {
        {"one wheel notch up", wheel(120), "Spl_Min_dB 83, Spl_Max_dB 115", 83, 115},
        {"one notch down", wheel(-120), "Spl_Min_dB 80, Spl_Max_dB 112", 80, 112},
        {"pushed lower level", [this] { panel.updateBoundPropertyValue(QStringLiteral("Spl_Min_dB"), 90.0); },
         "Spl_Min_dB 90", 90, 112},
        {"pushed level equal to the slider's", [this] { panel.updateBoundPropertyValue(QStringLiteral("Spl_Max_dB"), 112.0); },
         "", 90, 112},
        {"pushed lower above the upper", [this] { panel.updateBoundPropertyValue(QStringLiteral("Spl_Min_dB"), 120.0); },
         "", 90, 112},
        {"range after a fit", [this] { panel.setSplRange(100, 124); }, "Spl_Min_dB 100, Spl_Max_dB 124", 100, 124},
        {"range the wrong way round", [this] { panel.setSplRange(130, 120); }, "Spl_Min_dB 119, Spl_Max_dB 120", 119,
         120},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        listener.take();
        s.act();
        EXPECT_EQ(str(listener.take()), s.reported);
        EXPECT_DOUBLE_EQ(panel.property(QStringLiteral("Spl_Min_dB"))->value().toDouble(), s.lower);
        EXPECT_DOUBLE_EQ(panel.property(QStringLiteral("Spl_Max_dB"))->value().toDouble(), s.upper);
        EXPECT_EQ(slider->getLowerValue(), s.lower);
        EXPECT_EQ(slider->getUpperValue(), s.upper);
        EXPECT_EQ(panel.lowerDb(), s.lower);
        EXPECT_EQ(panel.upperDb(), s.upper);
    }

    // A handle dragged below the other is not held by the panel.
    panel.setSplRange(80, 112);
    listener.take();
    // As far down as the slider lets the upper handle go: just past the lower one.
    const QPoint grip = slider->upperHandleRect().center();
    const int bottom = slider->lowerHandleRect().top() + 14;
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(10, grip.y()));
    QTest::mouseMove(slider, QPoint(10, bottom));
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(10, bottom));
    const double upper = slider->getUpperValue();
    EXPECT_LT(upper, 80);
    EXPECT_DOUBLE_EQ(panel.property(QStringLiteral("Spl_Max_dB"))->value().toDouble(), upper);
    EXPECT_EQ(panel.upperDb(), upper);
    ASSERT_FALSE(listener.events.empty());
    EXPECT_EQ(listener.events.back().name, QStringLiteral("Spl_Max_dB"));
    EXPECT_DOUBLE_EQ(listener.events.back().value.toDouble(), upper);

    // The colour function goes to the slider, which paints its band with it.
    panel.setColorMapFunction([](double) { return QColor(10, 200, 30); });
    const QImage image = slider->grab().toImage();
    EXPECT_EQ(QColor(image.pixel(100, 150)), QColor(10, 200, 30));
}

// Switching modes keeps the band nearest to the one last chosen; the listener
// hears of the band before the mode, and of the mode as itself. The list's
// commit when it closes repeats the mode, which leaves the band shown.
TEST_F(SplPanel, NearestBandIsKeptAcrossModes)
{
    const QString freq = QStringLiteral("Spl_Freq");
    auto options = [&] {
        QStringList texts;
        for (int i = 0; i < combo(freq)->count(); ++i)
            texts << combo(freq)->itemText(i);
        return texts;
    };
    chooseMode(QStringLiteral("1/3 Octave"));
    panel.updateBoundPropertyValue(freq, 1000.0);
    ASSERT_EQ(shown(freq), SplLabelForFrequency(3, 1000));
    listener.take();

    // 1/3 octave at 1 kHz to octaves: the octave band nearest 1 kHz.
    chooseMode(QStringLiteral("Octave"));
    const QString octaveKilo = SplLabelForFrequency(1, 1000);
    const QString kiloHertz = QString::number(SplFrequencyForLabel(1, octaveKilo));
    EXPECT_EQ(str(listener.take()), "Spl_Freq " + kiloHertz + ", Spl_Mode mode 1, Spl_Mode mode 1");
    EXPECT_EQ(panel.mode(), 1);
    EXPECT_EQ(options(), SplFrequencyLabels(1));
    EXPECT_EQ(shown(freq), octaveKilo);
    EXPECT_EQ(panel.frequencyLabel().toString(), octaveKilo);

    // To a band group: the list is refilled, only the mode is reported, and a
    // pushed frequency changes nothing.
    chooseMode(QStringLiteral("All Bands"));
    EXPECT_EQ(str(listener.take()), "Spl_Mode mode -1, Spl_Mode mode -1");
    EXPECT_EQ(options(), SplFrequencyLabels(-1));
    const QString groupShown = shown(freq);
    EXPECT_TRUE(panel.updateBoundPropertyValue(freq, 4000.0));
    EXPECT_EQ(str(listener.take()), "");
    EXPECT_EQ(shown(freq), groupShown);
    EXPECT_EQ(panel.frequencyLabel().toString(), octaveKilo);

    // A remembered label that is no band of the mode left gives 0 Hz: the
    // lowest band of the new mode.
    panel.setFrequencyLabel(QStringLiteral("no such band"));
    chooseMode(QStringLiteral("1/3 Octave"));
    EXPECT_EQ(str(listener.take()),
              "Spl_Freq " + QString::number(hertz(3, 0)) + ", Spl_Mode mode 3, Spl_Mode mode 3");
    EXPECT_EQ(shown(freq), SplFrequencyLabels(3).front());

    // A pushed mode shows its name and reports the remembered band of it.
    const QString twoKilo = SplLabelForFrequency(1, 2000);
    panel.setFrequencyLabel(twoKilo);
    panel.updateBoundPropertyValue(QStringLiteral("Spl_Mode"), QVariant::fromValue(SplTypes::Octave));
    EXPECT_EQ(shown(QStringLiteral("Spl_Mode")), QStringLiteral("Octave"));
    EXPECT_EQ(panel.modeName(), QStringLiteral("Octave"));
    EXPECT_EQ(str(listener.take()), "Spl_Freq " + QString::number(SplFrequencyForLabel(1, twoKilo)));
    EXPECT_EQ(shown(freq), twoKilo);
    listener.take();
    // Pushed into a band group nothing is reported.
    panel.updateBoundPropertyValue(QStringLiteral("Spl_Mode"), -2);
    EXPECT_EQ(shown(QStringLiteral("Spl_Mode")), QStringLiteral("Vocal Bands"));
    EXPECT_EQ(str(listener.take()), "");
}

// A band highlighted in the open list goes to the maps; closing the list with
// Escape takes the maps, the project and the next mode switch back to the
// band the field shows. The listener is the real SPL map adapter.
TEST_F(SplPanel, EscapeFromTheBandListRestoresTheShownBand)
{
    freshProject();
    SplAdapter adapter(&panel);
    listener.next = &adapter;
    const auto projectHertz = [] { return ProjectDefinition::instance().settings().getSplFreqCtr(); };

    chooseMode(QStringLiteral("1/3 Octave"));
    panel.updateBoundPropertyValue(QStringLiteral("Spl_Freq"), 1000.0);
    ASSERT_DOUBLE_EQ(projectHertz(), 1000.0);
    EXPECT_EQ(ProjectDefinition::instance().settings().getSplOctaveMode(), 3);
    const QString shownBand = shown(QStringLiteral("Spl_Freq"));
    listener.take();

    // Open the list with the mouse and move two bands up with the keys.
    QComboBox* c = combo(QStringLiteral("Spl_Freq"));
    QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, c->rect().center());
    QAbstractItemView* list = c->view();
    ASSERT_TRUE(waitFor([list] { return list->isVisible(); }));
    listener.take();
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    const QString hovered = c->itemText(c->currentIndex() + 2);
    const double hoveredHertz = SplFrequencyForLabel(3, hovered);
    ASSERT_TRUE(waitFor([&]() -> bool { return projectHertz() == hoveredHertz; }));
    EXPECT_EQ(panel.frequencyLabel().toString(), hovered);
    EXPECT_EQ(shown(QStringLiteral("Spl_Freq")), shownBand);
    // The nearest octave of the hovered band is another than that of the shown one.
    ASSERT_NE(SplLabelForFrequency(1, hoveredHertz), SplLabelForFrequency(1, 1000));

    QTest::keyClick(list, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([list] { return !list->isVisible(); }));
    ASSERT_TRUE(waitFor([&]() -> bool { return projectHertz() == 1000.0; }));
    ASSERT_FALSE(listener.events.empty());
    EXPECT_EQ(listener.events.back().name, QStringLiteral("Spl_Freq"));
    EXPECT_DOUBLE_EQ(listener.events.back().value.toDouble(), 1000.0);
    EXPECT_EQ(panel.frequencyLabel().toString(), shownBand);
    EXPECT_EQ(shown(QStringLiteral("Spl_Freq")), shownBand);

    chooseMode(QStringLiteral("Octave"));
    EXPECT_EQ(shown(QStringLiteral("Spl_Freq")), SplLabelForFrequency(1, 1000));
    EXPECT_DOUBLE_EQ(projectHertz(), SplFrequencyForLabel(1, SplLabelForFrequency(1, 1000)));
    // The mode reaches the adapter as itself.
    EXPECT_EQ(ProjectDefinition::instance().settings().getSplOctaveMode(), 1);
    listener.next = nullptr;
    freshProject();
}
