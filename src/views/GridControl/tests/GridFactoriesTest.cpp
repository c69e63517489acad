// The factories of the icon, tab, combo-box, switch, text, slider and colour
// controls: a failure is reported by every layer, raised with the first
// check's text and leaves nothing behind (the sanitizer build checks leaks).
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/IconRenderer.h"

#include "testing/LogCapture.h"

#include <QKeySequence>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace quanvel;

namespace {

// One factory under test: its name as the last log location spells it, the number that location
// ends with, and a callable that builds it from a given name.
struct FactoryCase
{
    const char* factory;
    int line;
    std::function<BindableProperty*(const QString&)> create;
};

// Order matters: KindsAreReported pairs each entry with the kind at the same index.
std::vector<FactoryCase> factories()
{
    return {
        {"createColorPickerButton", 188, [](const QString& n) { return BindableProperty::createColorPickerButton(n); }},
        {"createIconButton", 210,
         [](const QString& n) { return BindableProperty::createIconButton(n, IconRenderer(), true, QKeySequence()); }},
        {"createTabButton", 246,
         [](const QString& n) { return BindableProperty::createTabButton(n, "VENUE", IconRenderer(), QKeySequence()); }},
        {"createComboBox", 276, [](const QString& n) { return BindableProperty::createComboBox(n); }},
        {"createMultiLineEdit", 325, [](const QString& n) { return BindableProperty::createMultiLineEdit(n, 50); }},
        {"createSlider", 340, [](const QString& n) { return BindableProperty::createSlider(n, 1, 100); }},
        {"createToggleSwitch", 355, [](const QString& n) { return BindableProperty::createToggleSwitch(n, "OFF", "ON"); }},
    };
}

// Checks the size first, so compare never starts before the beginning of text.
bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

TEST(GridFactories, EmptyNameIsRaisedAfterEveryLayerReportedIt)
{
    for (const FactoryCase& c : factories()) {
        SCOPED_TRACE(c.factory);
        test::LogCapture log;
        try {
            // delete only runs if the factory returns. When it throws, no object exists to free.
            delete c.create(QString());
            ADD_FAILURE() << "an empty name was accepted";
        } catch (const std::exception& e) {
            // Each of the seven factories must raise exactly this message.
            EXPECT_STREQ(e.what(), "Expected string variable was empty");
        }
        const auto texts = log.texts();
        // Earlier entries may come from deeper layers. The last two must name the BindableProperty
        // constructor and then the factory itself, in that order.
        ASSERT_GE(texts.size(), 3u);
        EXPECT_TRUE(endsWith(texts[texts.size() - 2], "'src/views/GridControl/BindableProperty::BindableProperty() Line 64'"))
            << texts[texts.size() - 2];
        EXPECT_TRUE(endsWith(texts.back(), "'src/views/GridControl/BindableProperty::" + std::string(c.factory) +
                                               "() Line " + std::to_string(c.line) + "'"))
            << texts.back();
    }
}

TEST(GridFactories, KindsAreReported)
{
    // In factories() order: colour picker 0, icon 1, tab 2, combo box 3, multi-line edit 5, slider
    // 8, toggle switch 6.
    const int expected[] = {0, 1, 2, 3, 5, 8, 6};
    int i = 0;
    for (const FactoryCase& c : factories()) {
        const std::unique_ptr<BindableProperty> property(c.create(QStringLiteral("Entity_Name")));
        EXPECT_EQ(property->propertyType(), expected[i++]) << c.factory;
        EXPECT_EQ(property->name(), "Entity_Name");
    }
    // Kind 7, and any kind without a control of its own, builds a switch.
    for (const int kind : {7, 42}) {
        // Built straight from a kind rather than through a factory, with 7 and 42 both reporting
        // 6, the same kind createToggleSwitch gives.
        const BindableProperty property(kind, QStringLiteral("Spl_ShowSplMap"));
        EXPECT_EQ(property.propertyType(), 6);
    }
}

TEST(GridFactories, OperationsForAnotherKindAreLoggedAndIgnored)
{
    const std::unique_ptr<BindableProperty> toggle(BindableProperty::createToggleSwitch("Spl_AutoCalculate", "OFF", "ON"));
    test::LogCapture log;
    // Neither call applies to a switch. Each one is logged once and changes nothing, so the value
    // stays false.
    toggle->setComboBoxOptions({"High", "Low"});
    toggle->setSelected(true);
    EXPECT_EQ(toggle->value(), QVariant(false));
    const auto texts = log.texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Exception Non-combo box bindable property specified occurred @ "
                        "'src/views/GridControl/BindableProperty::setComboBoxOptions() Line 285'");
    // Only the end of the second entry, its location, is compared.
    EXPECT_TRUE(endsWith(texts[1], "'src/views/GridControl/BindableProperty::setSelected() Line 226'")) << texts[1];
}
