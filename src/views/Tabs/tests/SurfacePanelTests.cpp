#include "src/math/tests/Angles.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/LineEditPropertyImpl.h"
#include "src/views/GridControl/MyLineEdit.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionData.h"
#include "src/views/Tabs/BaseComponents/IEntityChangeListener.h"
#include "src/views/Tabs/BaseComponents/IEntitySelectionListener.h"
#include "src/views/Tabs/Venue/SurfacePropertiesControl.h"
#include "src/views/Tabs/tests/ListRecorder.h"
#include "testing/GridTestSupport.h"
#include "testing/QtPrint.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

using namespace quanvel;
using quanvel::test::kPi;
using quanvel::test::waitFor;

namespace {

constexpr Id kSurface = 7;

const QString kRotation = QStringLiteral("Quad_Rotation");

QStringList cornerNames()
{
    QStringList names;
    for (int corner = 1; corner <= 4; ++corner)
        for (const char* axis : {"X", "Y", "Z"})
            names << QStringLiteral("Quad_P%1%2").arg(corner).arg(QLatin1String(axis));
    return names;
}

// Stands in for the venue adapter behind the entity list: records what the
// panel reports and, for the names it is told to refuse, puts the surface's
// own value back into the panel while it is being told, as the adapter does.
class Adapter : public test::ListRecorder
{
public:
    EntitySelectionControl* list = nullptr;
    std::map<QString, QVariant> refuse;

protected:
    void answer(Id id, const QString& name, const QVariant&) override
    {
        const auto refused = refuse.find(name);
        if (refused != refuse.end() && list != nullptr)
            list->updatePropertyValue(id, name, refused->second);
    }
};

// The panel attached to the venue tab's entity list, one surface selected.
class VenuePanel : public ::testing::Test
{
protected:
    VenuePanel() : list(0, QStringLiteral("VenueTab"), &window)
    {
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(&list);
        layout->addWidget(panel.widget());
        list.setPropertiesGrid(&panel);
        list.setEntityChangeListener(&adapter);
        list.setEntitySelectionListener(&adapter);
        adapter.list = &list;
        list.addEntity(kSurface, QStringLiteral("Stage"), false, true, false, QColor(1, 2, 3), false);

        window.resize(1000, 700);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        const QRect cell = list.visualRect(list.model()->index(list.rowOfEntity(kSurface), 1));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        EXPECT_TRUE(waitFor([&] { return list.activeId() == kSurface && !list.isSelectionHandlingSuppressed(); }));

        // A surface of 10 m by 8 m in front of the origin.
        const std::pair<const char*, double> values[] = {
            {"Quad_P0X", 0},        {"Quad_P0Y", 0},       {"Quad_P0Z", 0},          {"Quad_FrontWidth", 10},
            {"Quad_BackWidth", 10}, {"Quad_BackDepth", 8}, {"Quad_BackHeight", 0},   {"Quad_ListenerHeight", 1.2},
            {"Quad_Rotation", 0},   {"Quad_P1X", 0},       {"Quad_P1Y", 5},          {"Quad_P1Z", 0},
            {"Quad_P2X", 8},        {"Quad_P2Y", 5},       {"Quad_P2Z", 0},          {"Quad_P3X", 8},
            {"Quad_P3Y", -5},       {"Quad_P3Z", 0},       {"Quad_P4X", 0},          {"Quad_P4Y", -5},
            {"Quad_P4Z", 0},
        };
        for (const auto& [name, value] : values)
            EXPECT_TRUE(list.updatePropertyValue(kSurface, QString::fromLatin1(name), value)) << name;
    }

    MyLineEdit* field(const QString& name) const
    {
        auto* control = dynamic_cast<LineEditPropertyImpl*>(panel.property(name)->control());
        return control != nullptr ? control->textField() : nullptr;
    }

    // Clicks into the field, types over its text and leaves it with Tab.
    void type(const QString& name, const QString& text)
    {
        MyLineEdit* edit = field(name);
        ASSERT_NE(edit, nullptr);
        QTest::mouseClick(edit, Qt::LeftButton);
        ASSERT_TRUE(waitFor([edit] { return edit->hasFocus() && edit->selectedText() == edit->text(); }));
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
        ASSERT_TRUE(waitFor([edit] { return !edit->hasFocus(); }));
    }

    std::vector<bool> cornersEnabled() const
    {
        std::vector<bool> enabled;
        for (const QString& name : cornerNames())
            enabled.push_back(panel.property(name)->widget()->isEnabled());
        return enabled;
    }

    QWidget window;
    SurfacePropertiesControl panel;
    Adapter adapter;
    EntitySelectionControl list;
};

} // namespace

// Every field reports in model units and is held to its limits; the ear-height
// switch starts on.
TEST_F(VenuePanel, FieldsReportWithinTheirLimits)
{
    EXPECT_EQ(panel.widget()->objectName(), QStringLiteral("SurfacePropertiesControl"));
    const struct
    {
        const char* name;
        const char* typed;
        double reported; // metres or radians
        const char* shown;
    } cases[] = {
        {"Quad_P0X", "1500", 1000, "1000.00"},
        {"Quad_P0Y", "-1500", -1000, "-1000.00"},
        {"Quad_P0Z", "12.5", 12.5, "12.50"},
        {"Quad_FrontWidth", "400", 300, "300.00"},
        {"Quad_BackWidth", "300.5", 300, "300.00"},
        {"Quad_BackDepth", "25", 25, "25.00"},
        {"Quad_BackHeight", "-150", -100, "-100.00"},
        {"Quad_BackHeight", "150", 100, "100.00"},
        {"Quad_ListenerHeight", "12", 10, "10.00"},
        {"Quad_ListenerHeight", "-1", 0, "0.00"},
        {"Quad_Rotation", "90", kPi / 2, "90.00"},
        {"Quad_Rotation", "400", 2 * kPi, "360.00"},
        {"Quad_Rotation", "-400", -2 * kPi, "-360.00"},
        {"Quad_P2Y", "999.99", 999.99, "999.99"},
        {"Quad_P4Z", "-2000", -1000, "-1000.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.typed);
        const QString name = QString::fromLatin1(c.name);
        // Corner fields are editable only at quarter turns.
        list.updatePropertyValue(kSurface, kRotation, 0.0);
        adapter.values.clear();
        type(name, QString::fromLatin1(c.typed));
        ASSERT_EQ(adapter.values.size(), 1u);
        EXPECT_EQ(adapter.values[0].id, kSurface);
        EXPECT_EQ(adapter.values[0].name, name);
        EXPECT_EQ(adapter.values[0].kind, Double);
        EXPECT_NEAR(adapter.values[0].value.toDouble(), c.reported, 1e-4);
        EXPECT_EQ(field(name)->text(), QString::fromLatin1(c.shown));
    }

    BindableProperty* earLine = panel.property(QStringLiteral("Quad_ListenerHeightEnabled"));
    EXPECT_EQ(earLine->value(), QVariant(true));
    EXPECT_EQ(earLine->widget()->toolTip(), QStringLiteral("Show/hide ear height line"));
    adapter.values.clear();
    QTest::mouseClick(earLine->widget(), Qt::LeftButton);
    ASSERT_EQ(adapter.values.size(), 1u);
    EXPECT_EQ(adapter.values[0].name, QStringLiteral("Quad_ListenerHeightEnabled"));
    EXPECT_EQ(adapter.values[0].value, QVariant(false));
}

// The corner fields are editable only at whole quarter turns, whether the
// rotation is pushed by the adapter or typed; their values stay shown.
TEST_F(VenuePanel, CornerFieldsOnlyAtQuarterTurns)
{
    const std::vector<bool> all(12, true);
    const std::vector<bool> none(12, false);
    const struct
    {
        double rotation;
        bool editable;
    } pushed[] = {
        {0, true},
        {kPi / 2, true},
        {-kPi / 2, true},
        {kPi, true},
        {2 * kPi, true},
        {-kPi / 2 - 0.000001, true},
        {kPi / 2 - 0.000009, true},
        {0.1, false},
        {kPi / 2 - 0.00002, false},
        {-3 * kPi / 4, false},
    };
    for (const auto& c : pushed) {
        SCOPED_TRACE(c.rotation);
        EXPECT_TRUE(list.updatePropertyValue(kSurface, kRotation, c.rotation));
        EXPECT_EQ(cornersEnabled(), c.editable ? all : none);
        EXPECT_EQ(field(QStringLiteral("Quad_P2X"))->text(), QStringLiteral("8.00"));
    }

    // Typed in degrees.
    const struct
    {
        const char* typed;
        bool editable;
    } typed[] = {{"30", false}, {"180", true}, {"-45", false}, {"-270", true}};
    for (const auto& c : typed) {
        SCOPED_TRACE(c.typed);
        type(kRotation, QString::fromLatin1(c.typed));
        EXPECT_EQ(cornersEnabled(), c.editable ? all : none);
    }

    // Entering and leaving the rotation field without typing changes nothing.
    type(kRotation, QStringLiteral("30"));
    ASSERT_EQ(cornersEnabled(), none);
    list.updatePropertyValue(kSurface, kRotation, 0.0);
    ASSERT_EQ(cornersEnabled(), all);
    panel.onBoundPropertyChanged(FocusGained, kRotation, kPi / 5);
    panel.onBoundPropertyChanged(FocusLost, kRotation, kPi / 5);
    panel.onBoundPropertyChanged(ItemHighlighted, kRotation, kPi / 5);
    EXPECT_EQ(cornersEnabled(), all);
}

// An edit the adapter refuses puts the surface's own value back into the
// field while the panel is telling it: the field shows the old value, and a
// refused rotation leaves the corner fields as the surface's own rotation has them.
TEST_F(VenuePanel, RefusedEditShowsTheOldValue)
{
    const struct
    {
        double rotation; // of the surface
        const char* name;
        const char* typed;
        double old;
        const char* shown;
        bool cornersEditable;
    } cases[] = {
        {0, "Quad_FrontWidth", "250", 10, "10.00", true},
        {0, "Quad_BackDepth", "299", 8, "8.00", true},
        {0, "Quad_P1X", "-999", 0, "0.00", true},
        {0, "Quad_P0Z", "5", 0, "0.00", true},
        {0, "Quad_Rotation", "45", 0, "0.00", true},
        {kPi / 6, "Quad_Rotation", "90", kPi / 6, "30.00", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.typed);
        const QString name = QString::fromLatin1(c.name);
        list.updatePropertyValue(kSurface, kRotation, c.rotation);
        adapter.refuse = {{name, c.old}};
        adapter.values.clear();
        type(name, QString::fromLatin1(c.typed));
        ASSERT_EQ(adapter.values.size(), 1u);
        EXPECT_EQ(field(name)->text(), QString::fromLatin1(c.shown));
        EXPECT_NEAR(panel.property(name)->value().toDouble(), c.old, 1e-9);
        EXPECT_EQ(cornersEnabled(), std::vector<bool>(12, c.cornersEditable));
    }
}

// A surface locked from its row disables the whole panel, and no rotation the
// adapter pushes then makes the corner fields editable; unlocked, the corner
// fields follow the surface's rotation again.
TEST_F(VenuePanel, LockedSurfaceKeepsItsCornerFieldsDisabled)
{
    BindableProperty* lock = list.rows().front()->lock();
    BindableProperty* width = panel.property(QStringLiteral("Quad_FrontWidth"));
    const struct
    {
        bool clickLock; // the row's lock toggled with the mouse first
        double rotation;
        bool panelEnabled;
        bool cornersEditable;
    } cases[] = {
        {true, 0, false, false},
        {false, kPi / 2, false, false},
        {false, 0.1, false, false},
        {true, 0.1, true, false},
        {false, kPi, true, true},
        {true, kPi, false, false},
        {true, kPi, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rotation) + (c.panelEnabled ? " unlocked" : " locked"));
        if (c.clickLock)
            QTest::mouseClick(lock->widget(), Qt::LeftButton);
        ASSERT_EQ(lock->value().toBool(), !c.panelEnabled);
        EXPECT_TRUE(list.updatePropertyValue(kSurface, kRotation, c.rotation));
        EXPECT_EQ(width->widget()->isEnabled(), c.panelEnabled);
        EXPECT_EQ(cornersEnabled(), std::vector<bool>(12, c.cornersEditable));
    }
}
