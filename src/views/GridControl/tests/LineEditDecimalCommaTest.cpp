// Runs under LC_ALL=de_DE.UTF-8: the user types and reads numbers with a
// decimal comma, while model values keep their decimal point.
#include "src/data/Settings/AppSettings.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/LineEditPropertyImpl.h"
#include "src/views/GridControl/MyLineEdit.h"
#include "testing/GridTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace quanvel;

namespace {
// Run directly rather than by ctest, the program takes the locale by itself,
// before main makes the application object, which reads it.
const bool kGermanLocale = [] { return setenv("LC_ALL", "de_DE.UTF-8", 0) == 0; }();
} // namespace

TEST(LineEditDecimalComma, TypedCommaNumbersCommitAndModelValuesShowWithAComma)
{
    ASSERT_EQ(QLocale::system().decimalPoint(), QLatin1Char(','))
        << "needs the de_DE.UTF-8 locale, system locale is " << QLocale::system().name().toStdString();
    test::useNumberLocale(QLocale::system());
    AppSettings::instance().GetUnitSettings()->setMeasurementUnits(Metric);

    std::unique_ptr<BindableProperty> property(
        BindableProperty::createLineEdit(QStringLiteral("Beam_PosX"), UnitType::Distance, 16, -5000, 5000, 2));
    test::EventRecorder recorder;
    property->setEventListener(&recorder);
    MyLineEdit* edit = static_cast<LineEditPropertyImpl*>(property->control())->textField();

    ASSERT_TRUE(property->setBoundValue(QStringLiteral("1.5"), false));
    EXPECT_EQ(edit->text(), QStringLiteral("1,50"));
    ASSERT_TRUE(property->setBoundValue(QStringLiteral("1234.5"), false));
    EXPECT_EQ(edit->text(), QStringLiteral("1234,50")); // no group separator
    EXPECT_FALSE(property->setBoundValue(QStringLiteral("2,5"), false)); // model values use a point

    test::FocusWindow window(property->widget());
    ASSERT_TRUE(window.show());
    QTest::mouseClick(edit, Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return edit->hasFocus() && edit->selectedText() == QStringLiteral("1234,5"); }));
    QTest::keyClicks(edit, QStringLiteral("1,5"));
    ASSERT_EQ(edit->text(), QStringLiteral("1,5"));
    QTest::keyClick(edit, Qt::Key_Tab);

    ASSERT_EQ(recorder.codes(), (std::vector<int>{FocusGained, ValueChanged, FocusLost}));
    EXPECT_EQ(recorder.events[1].value, QVariant(1.5));
    EXPECT_EQ(edit->text(), QStringLiteral("1,50"));
    EXPECT_EQ(property->value(), QVariant(1.5));
}
