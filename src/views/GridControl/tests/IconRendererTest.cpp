/*
 * Checks the icon renderer, which turns an icon index, theme, mode and state into a picture file
 * name, loads those pictures and puts the right one on a button. Pictures are added one per theme,
 * mode and state with addFile, and a missing file throws and is logged. onThemeChanged picks the
 * theme, and applyIcon then sets the button's icon for a mode and state and fixes the button to
 * the picture size. hasIcons is true for a renderer holding every variant in both themes, and
 * false for one holding only some Day pictures.
 */
#include "src/views/GridControl/IconRenderer.h"

#include "testing/LogCapture.h"
#include "tools/imagegen/tests/PictureNames.h"

#include <QImage>
#include <QPushButton>

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

using namespace quanvel;

namespace {

// Gives the icon index passed to addFile for each icon name in the picture table, so the table's
// string names can drive the renderer.
const std::map<QString, int> kIndexOfName = {
    {"AddSurface", 0}, {"DuplicateSurface", 1}, {"AddSpeaker", 2}, {"DuplicateSpeaker", 3}, {"Undo", 4},
    {"Redo", 5}, {"RemoveEntity", 6}, {"LinkViews", 7}, {"ZoomToFit", 8}, {"ColorPicker", 9},
    {"TransparentEntity", 10}, {"VisibleEntity", 11}, {"MuteSpeaker", 12}, {"LockEntity", 13}, {"Hamburger", 14}};

// Turns a mode name from the picture table into a QIcon mode. An unknown name throws
// std::out_of_range from map::at, which fails the test instead of quietly picking a mode.
QIcon::Mode modeOf(const QString& name)
{
    const std::map<QString, QIcon::Mode> modes = {
        {"Normal", QIcon::Normal}, {"Disabled", QIcon::Disabled}, {"Active", QIcon::Active}, {"Selected", QIcon::Selected}};
    return modes.at(name);
}

// Renders the button's current icon at the button's icon size. Both sides of a comparison are
// converted to ARGB32, so QImage equality tests pixels and not the format each image happened to
// load in.
QImage shownImage(const QAbstractButton& button)
{
    return button.icon().pixmap(button.iconSize()).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage resourceImage(const QString& path)
{
    return QImage(path).convertToFormat(QImage::Format_ARGB32);
}

// A renderer with every variant of one icon, both themes.
IconRenderer fullRenderer(const imagegen::test::IconVariants& icon)
{
    IconRenderer renderer;
    // The theme goes in as an int because addFile takes one. Any state other than "On" counts as
    // Off, here and in the test below.
    for (const int theme : {int(UiTypes::Day), int(UiTypes::Night)})
        for (const QString& mode : icon.modes)
            for (const QString& state : icon.states)
                renderer.addFile(kIndexOfName.at(icon.name), theme, modeOf(mode), state == "On" ? QIcon::On : QIcon::Off);
    return renderer;
}

} // namespace

// Shows the naming scheme with worked examples: index name, then Night as "Dark" or Day as
// "Light", then mode, then state, under the icon resource folder.
TEST(IconRenderer, FileNamesFollowTheScheme)
{
    EXPECT_EQ(IconRenderer::fileName(IconRenderer::MuteSpeaker, UiTypes::Night, QIcon::Normal, QIcon::On),
              ":/Resources/Icons/MuteSpeaker_Dark_Normal_On.png");
    EXPECT_EQ(IconRenderer::fileName(IconRenderer::LinkViews, UiTypes::Day, QIcon::Selected, QIcon::Off),
              ":/Resources/Icons/LinkViews_Light_Selected_Off.png");
    // An index outside a table contributes nothing.
    EXPECT_EQ(IconRenderer::fileName(15, 2, QIcon::Normal, QIcon::Off), ":/Resources/Icons/Normal_Off.png");
}

TEST(IconRenderer, EveryVariantOfEveryIconLoadsAndShowsAsDrawn)
{
    int variants = 0;
    for (const auto& icon : imagegen::test::iconVariantTable()) {
        SCOPED_TRACE(icon.name.toStdString());
        IconRenderer renderer = fullRenderer(icon);
        // Every variant in both themes has been added, so the renderer must report that it has
        // icons.
        EXPECT_TRUE(renderer.hasIcons());
        QPushButton button;
        for (const UiTypes::UiTheme theme : {UiTypes::Day, UiTypes::Night}) {
            // The theme is switched before applyIcon, so each pass compares against that theme's
            // Light or Dark picture.
            renderer.onThemeChanged(theme);
            for (const QString& mode : icon.modes)
                for (const QString& state : icon.states) {
                    ++variants;
                    renderer.applyIcon(&button, modeOf(mode), state == "On" ? QIcon::On : QIcon::Off);
                    const QString path =
                        imagegen::test::iconPath(icon.name, theme == UiTypes::Day ? "Light" : "Dark", mode, state);
                    EXPECT_EQ(shownImage(button), resourceImage(path)) << path.toStdString();
                }
        }
    }
    // The total of theme, mode and state combinations across the whole picture table. A table row
    // that is lost or not iterated changes this count.
    EXPECT_EQ(variants, 138);
}

TEST(IconRenderer, MissingVariantIsRefusedWithItsNameAndLogged)
{
    // Collects log lines written while it is in scope, so the exception's log entry can be
    // checked.
    test::LogCapture log;
    IconRenderer renderer;
    renderer.addFile(IconRenderer::Undo, UiTypes::Day, QIcon::Normal, QIcon::Off);
    const QString missing = ":/Resources/Icons/Undo_Light_Selected_Off.png";
    try {
        renderer.addFile(IconRenderer::Undo, UiTypes::Day, QIcon::Selected, QIcon::Off);
        // Reached only when addFile returns normally for a file that does not exist.
        FAIL() << "a missing picture was accepted";
    } catch (const std::logic_error& e) {
        // The exception text is the full resource path followed by a fixed message.
        EXPECT_EQ(QString(e.what()), missing + " Icon filename specified was not found");
    }
    const auto texts = log.texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], ("Exception " + missing + " Icon filename specified was not found occurred @ "
                                                  "'src/views/GridControl/IconRenderer::addFile() Line 92'")
                            .toStdString());

    // The picture added before the failure stays.
    QPushButton button;
    // The renderer stays usable after a failed addFile: the Normal Off picture loaded earlier
    // still shows.
    renderer.applyIcon(&button, QIcon::Normal, QIcon::Off);
    EXPECT_EQ(shownImage(button), resourceImage(":/Resources/Icons/Undo_Light_Normal_Off.png"));
}

TEST(IconRenderer, DayOnlyRendererHasNoIconsAndLeavesTheButtonAloneAtNight)
{
    IconRenderer renderer;
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active})
        renderer.addFile(IconRenderer::Redo, UiTypes::Day, mode, QIcon::Off);
    // Only three Day modes, Off only, and no Night pictures: this is not enough for hasIcons.
    EXPECT_FALSE(renderer.hasIcons());

    QPushButton button;
    // A size is given so that an untouched button can be told apart from one fixed to a picture
    // size.
    button.resize(77, 33);
    renderer.onThemeChanged(UiTypes::Night);
    renderer.applyIcon(&button, QIcon::Normal, QIcon::Off);
    EXPECT_TRUE(button.icon().isNull());
    // The button is neither given an icon nor resized when the current theme has no picture.
    EXPECT_EQ(button.minimumSize(), QSize(0, 0));

    renderer.applyIcon(nullptr, QIcon::Normal, QIcon::Off); // a null button is ignored
}

TEST(IconRenderer, ButtonIsFixedToThePictureSize)
{
    for (const int index : {int(IconRenderer::ZoomToFit), int(IconRenderer::ColorPicker)}) {
        IconRenderer renderer;
        renderer.addFile(index, UiTypes::Day, QIcon::Normal, QIcon::Off);
        renderer.addFile(index, UiTypes::Night, QIcon::Normal, QIcon::Off);
        // The expected size is read from the Day picture itself, so the test follows whatever size
        // the file has.
        const QSize picture = QImage(IconRenderer::fileName(index, UiTypes::Day, QIcon::Normal, QIcon::Off)).size();

        QPushButton button;
        renderer.applyIcon(&button, QIcon::Normal, QIcon::Off);
        // Minimum and maximum both equal the picture size, so the button cannot grow or shrink
        // around its icon.
        EXPECT_EQ(button.minimumSize(), picture);
        EXPECT_EQ(button.maximumSize(), picture);
        EXPECT_EQ(button.iconSize(), picture);
    }
}

TEST(IconRenderer, CopiesKeepPicturesAndTheme)
{
    // One icon with all four modes and both states, built inline in the picture table's form.
    IconRenderer renderer = fullRenderer({"LockEntity", {"Normal", "Disabled", "Active", "Selected"}, {"On", "Off"}});
    renderer.onThemeChanged(UiTypes::Night);
    // Copied after the theme change, so the copy must carry both the pictures and the Night theme.
    const IconRenderer copy = renderer;
    EXPECT_TRUE(copy.hasIcons());
    EXPECT_EQ(copy.theme(), UiTypes::Night);
    QPushButton button;
    copy.applyIcon(&button, QIcon::Selected, QIcon::On);
    EXPECT_EQ(shownImage(button), resourceImage(":/Resources/Icons/LockEntity_Dark_Selected_On.png"));
}
