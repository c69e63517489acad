// Every picture the Day and Night application style sheets name resolves, and
// the widgets show it.
#include "src/views/Shell/ApplicationStyleSheet.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSplitter>
#include <QWidget>

#include <gtest/gtest.h>

using namespace quanvel;

namespace {

QStringList urlsIn(const QString& sheet)
{
    QStringList urls;
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("url\\(([^)]*)\\)")).globalMatch(sheet);
    while (it.hasNext())
        urls << it.next().captured(1);
    return urls;
}

// Restores the application's sheet after a test has set one.
struct SheetGuard
{
    SheetGuard() : saved(qApp->styleSheet()) {}
    ~SheetGuard() { qApp->setStyleSheet(saved); }
    QString saved;
};

} // namespace

TEST(StyleSheetPictures, EveryUrlOfBothSheetsNamesAPictureThatFits)
{
    for (const UiTypes::UiTheme theme : {UiTypes::Day, UiTypes::Night}) {
        const QStringList urls = urlsIn(applicationStyleSheet(theme));
        EXPECT_EQ(urls.size(), 3);
        for (const QString& url : urls) {
            SCOPED_TRACE(url.toStdString());
            ASSERT_TRUE(QFile::exists(url));
            const QImage image(url);
            ASSERT_FALSE(image.isNull());
            // Splitter handles: 4 pixels thick with a 1-pixel margin, at most
            // 25 long; the combo-box arrow: inside a 20-pixel-high box.
            if (url.contains("splitter_vert")) {
                EXPECT_LE(image.width(), 23);
                EXPECT_LE(image.height(), 2);
            } else if (url.contains("splitter_horiz")) {
                EXPECT_LE(image.width(), 2);
                EXPECT_LE(image.height(), 23);
            } else {
                EXPECT_LE(image.height(), 16);
                EXPECT_LE(image.width(), 20);
            }
        }
    }
}

TEST(StyleSheetPictures, ComboBoxShowsItsArrowInBothThemes)
{
    SheetGuard guard;
    const QImage arrow = QImage(":/Resources/Icons/ComboBox_DropDown_Arrow.png").convertToFormat(QImage::Format_ARGB32);
    const QRgb arrowColour = arrow.pixel(arrow.width() / 2, 1);
    for (const UiTypes::UiTheme theme : {UiTypes::Day, UiTypes::Night}) {
        qApp->setStyleSheet(applicationStyleSheet(theme));
        QComboBox box;
        box.addItems({"Octave", "1/3 Octave"});
        box.resize(135, 20);
        const QImage shown = box.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // The arrow's colour appears in the drop-down part on the right.
        int arrowPixels = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = shown.width() - 25; x < shown.width(); ++x)
                arrowPixels += (shown.pixel(x, y) & 0xffffff) == (arrowColour & 0xffffff);
        EXPECT_GE(arrowPixels, 6) << theme;
    }
}
