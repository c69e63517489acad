// The settings window: fixed size, not modal, the focus in the venue field on
// every opening, Return that no control takes ignored and Escape closing it.
#include "src/views/Dashboard/ApplicationSettingsControl.h"
#include "src/views/Dashboard/ProjectPreferencesControl.h"
#include "src/views/Dashboard/SettingsPage.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/IBindablePropertyImpl.h"
#include "src/views/GridControl/MyPropertyButton.h"
#include "testing/GridTestSupport.h"
#include "testing/QtPrint.h"

#include <QFrame>
#include <QTest>

#include <gtest/gtest.h>

using namespace quanvel;

namespace {

bool venueHasFocus(const SettingsPage& page)
{
    return page.projectPreferencesControl()->property("ProjectVenue")->control()->controlHasFocus();
}

bool showAndFocus(SettingsPage& page)
{
    page.show();
    QApplication::setActiveWindow(&page);
    return QTest::qWaitForWindowActive(&page) && test::waitFor([&] { return venueHasFocus(page); });
}

} // namespace

TEST(SettingsPage, FixedSizeModelessWindowWithBothPanels)
{
    SettingsPage page;
    EXPECT_EQ(page.objectName(), "quanvel__SettingsPage");
    EXPECT_EQ(page.windowTitle(), "Settings");
    EXPECT_EQ(page.minimumSize(), QSize(950, 650));
    EXPECT_EQ(page.maximumSize(), QSize(950, 650));
    EXPECT_EQ(page.sizeHint(), QSize(950, 650));
    EXPECT_FALSE(page.isModal());
    EXPECT_EQ(page.windowModality(), Qt::NonModal);
    EXPECT_TRUE(page.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(page.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    EXPECT_EQ(page.closeButton()->size(), QSize(75, 30));
    EXPECT_EQ(page.closeButton()->text(), "Close");
    auto* projectFrame = page.findChild<QFrame*>("projectPreferencesFrame");
    auto* appFrame = page.findChild<QFrame*>("appSettingsFrame");
    ASSERT_NE(projectFrame, nullptr);
    ASSERT_NE(appFrame, nullptr);
    EXPECT_TRUE(projectFrame->isAncestorOf(page.projectPreferencesControl()->widget()));
    EXPECT_TRUE(appFrame->isAncestorOf(page.applicationSettingsControl()->widget()));

    page.onThemeChanged(UiTypes::Night);
    EXPECT_TRUE(appFrame->styleSheet().contains("#000000"));
    EXPECT_EQ(page.applicationSettingsControl()->theme(), UiTypes::Night);
    EXPECT_EQ(page.projectPreferencesControl()->theme(), UiTypes::Night);
}

TEST(SettingsPage, KeysAndReopeningKeepTheFocusInTheVenueField)
{
    SettingsPage page;
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        ASSERT_TRUE(showAndFocus(page));

        // Return and Space that reach the window press nothing and close nothing.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
            QTest::keyClick(&page, key);
            EXPECT_TRUE(page.isVisible());
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(page.isVisible());

        // Left elsewhere, the focus must come back to the venue field next time.
        BindableProperty* designer = page.projectPreferencesControl()->property("ProjectDesigner");
        designer->setFocus(true);
        ASSERT_TRUE(test::waitFor([&] { return designer->control()->controlHasFocus(); }));

        // Escape closes it; so does the Close button the second time.
        if (opening == 0)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            QTest::mouseClick(page.closeButton(), Qt::LeftButton);
        EXPECT_FALSE(page.isVisible());
    }
}
