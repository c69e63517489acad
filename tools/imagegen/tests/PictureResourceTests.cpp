// Every picture the application names is compiled in, readable and of a size
// that fits the widget that shows it.

#include "tools/imagegen/tests/PictureNames.h"

#include <QCursor>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

using namespace quanvel::imagegen::test;

namespace {

QImage load(const QString& path)
{
    QImageReader reader(path);
    return reader.read();
}

struct SizeBounds
{
    QString path;
    QSize min;
    QSize max;
};

void expectWithin(const SizeBounds& bounds)
{
    SCOPED_TRACE(bounds.path.toStdString());
    ASSERT_TRUE(QFile::exists(bounds.path));
    const QImage image = load(bounds.path);
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), bounds.min.width());
    EXPECT_GE(image.height(), bounds.min.height());
    EXPECT_LE(image.width(), bounds.max.width());
    EXPECT_LE(image.height(), bounds.max.height());
}

} // namespace

TEST(PictureResources, AllIconVariantsOfTheRendererExist)
{
    int count = 0;
    for (const IconVariants& icon : iconVariantTable())
        for (const QString& path : iconPaths(icon))
        {
            ++count;
            // An icon button is at least 16 x 16; tool bars are 40 pixels high and
            // entity-list rows 35.
            const bool inRow = icon.name.endsWith("Entity") || icon.name == "MuteSpeaker" || icon.name == "ColorPicker";
            expectWithin({path, QSize(16, 16), inRow ? QSize(35, 35) : QSize(40, 40)});
        }
    EXPECT_EQ(count, 138);
}

TEST(PictureResources, IconsOfOneFamilyShareOneSize)
{
    // The renderer sizes the button from the normal, off picture; every other
    // variant must match it or the button would change size with its state.
    for (const IconVariants& icon : iconVariantTable())
    {
        const QStringList paths = iconPaths(icon);
        const QSize first = load(paths.front()).size();
        for (const QString& path : paths)
            EXPECT_EQ(load(path).size(), first) << path.toStdString();
    }
}

TEST(PictureResources, VariantsTheRendererDoesNotHoldAreAbsent)
{
    for (const QString& path : {iconPath("Undo", "Light", "Selected", "Off"), iconPath("Undo", "Dark", "Normal", "On"),
                                iconPath("ColorPicker", "Light", "Normal", "On"), iconPath("Hamburger", "Dark", "Selected", "Off")})
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
}

TEST(PictureResources, StyleSheetImagesFitTheirWidgets)
{
    // Splitter handles are 4 pixels thick with a 1-pixel margin, at most 25 long;
    // the drop-down arrow sits in a 20-pixel-high combo box.
    const QStringList urls = styleSheetUrls();
    for (const QString& url : urls)
    {
        if (url.contains("splitter_vert"))
            expectWithin({url, QSize(8, 1), QSize(23, 2)});
        else if (url.contains("splitter_horiz"))
            expectWithin({url, QSize(1, 8), QSize(2, 23)});
        else
            expectWithin({url, QSize(6, 4), QSize(16, 16)});
    }
}

TEST(PictureResources, SplashLogoTilesAndCursor)
{
    const std::vector<SizeBounds> table = {
        {":/Resources/Graphics/splash.png", QSize(320, 200), QSize(800, 600)},
        // Scaled down into the about dialog's 100 x 100 logo, never up.
        {":/Resources/Icons/PyxoDesignTool.png", QSize(100, 100), QSize(512, 512)},
        {":/Resources/Icons/PyxoDesignTool.ico", QSize(16, 16), QSize(256, 256)},
        // Drawn at a device pixel ratio of 1.75: at most the usual 32 logical pixels.
        {":/Resources/Cursors/rotate_win.png", QSize(28, 28), QSize(56, 56)},
    };
    for (const SizeBounds& row : table)
        expectWithin(row);
    for (const QString& tile : tilePaths())
        expectWithin({tile, QSize(26, 32), QSize(26, 32)});
}

TEST(PictureResources, LogoIsSquareSoItFillsTheSquareLabel)
{
    const QImage logo = load(":/Resources/Icons/PyxoDesignTool.png");
    EXPECT_EQ(logo.width(), logo.height());
}

TEST(PictureResources, RotateCursorImageMakesACursor)
{
    QPixmap pixmap(":/Resources/Cursors/rotate_win.png");
    ASSERT_FALSE(pixmap.isNull());
    pixmap.setDevicePixelRatio(1.75);
    const QCursor cursor(pixmap);
    EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
    EXPECT_LE(pixmap.width() / 1.75, 32.0);
}

TEST(PictureResources, ColourPickerButtonFitsBesideItsStrip)
{
    // The colour picker: a 4 x 24 strip and a button as large as its picture,
    // side by side in a fixed 35 x 24 widget with a margin-less box layout.
    const QPixmap picture(":/Resources/Icons/ColorPicker_Light_Normal_Off.png");
    ASSERT_FALSE(picture.isNull());
    QWidget control;
    control.setFixedSize(35, 24);
    auto* layout = new QHBoxLayout(&control);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* strip = new QLabel;
    strip->setFixedSize(4, 24);
    auto* button = new QPushButton;
    button->setFixedSize(picture.size());
    layout->addWidget(strip);
    layout->addWidget(button);
    control.show();
    layout->activate();
    EXPECT_TRUE(control.rect().contains(button->geometry())) << button->geometry().x() << "," << button->geometry().width();
    EXPECT_FALSE(button->geometry().intersects(strip->geometry()));
}
