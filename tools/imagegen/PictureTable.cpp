/*
 * Builds the table of every picture, where each entry pairs a resource path, the size to draw it
 * at and a drawing callback. addIcons expands each icon family over themes, modes and states; it
 * skips Selected for three-mode families and On for off-only families. addArtwork then adds the
 * fixed artwork with hand-set sizes. allPictures calls them in that order, so the list, and
 * anything written from it in sequence, has icons first.
 */
#include "tools/imagegen/PictureTable.h"

#include "tools/imagegen/Artwork.h"
#include "tools/imagegen/IconArt.h"

#include <initializer_list>

namespace quanvel::imagegen {

namespace {

enum ModeSet
{
    // Decides whether a family also gets a Selected variant.
    ThreeModes, // Normal, Disabled, Active
    FourModes   // and Selected
};

enum StateSet
{
    OffOnly,
    // Decides whether a family gets an On variant besides Off.
    OnAndOff
};

// Tool-bar buttons sit in a 40-pixel bar; entity-list buttons in 35-pixel rows;
// the colour picker's button beside a 4-pixel strip in a 35 x 24 control.
constexpr int toolBarIcon = 32;
constexpr int rowIcon = 24;

struct IconFamily
{
    const char* name;
    Glyph glyph;
    ModeSet modes;
    StateSet states;
    // Width and height of the square icon in pixels.
    int side;
};

// Table order is the order of the icons in the output list.
const IconFamily iconFamilies[] = {
    {"AddSurface", Glyph::AddSurface, ThreeModes, OffOnly, toolBarIcon},
    {"DuplicateSurface", Glyph::DuplicateSurface, ThreeModes, OffOnly, toolBarIcon},
    {"AddSpeaker", Glyph::AddSpeaker, ThreeModes, OffOnly, toolBarIcon},
    {"DuplicateSpeaker", Glyph::DuplicateSpeaker, ThreeModes, OffOnly, toolBarIcon},
    {"Undo", Glyph::Undo, ThreeModes, OffOnly, toolBarIcon},
    {"Redo", Glyph::Redo, ThreeModes, OffOnly, toolBarIcon},
    {"RemoveEntity", Glyph::RemoveEntity, ThreeModes, OffOnly, toolBarIcon},
    {"LinkViews", Glyph::LinkViews, ThreeModes, OnAndOff, toolBarIcon},
    {"ZoomToFit", Glyph::ZoomToFit, ThreeModes, OffOnly, toolBarIcon},
    {"ColorPicker", Glyph::ColorPicker, FourModes, OffOnly, rowIcon},
    {"TransparentEntity", Glyph::TransparentEntity, FourModes, OnAndOff, rowIcon},
    {"VisibleEntity", Glyph::VisibleEntity, FourModes, OnAndOff, rowIcon},
    {"MuteSpeaker", Glyph::MuteSpeaker, FourModes, OnAndOff, rowIcon},
    {"LockEntity", Glyph::LockEntity, FourModes, OnAndOff, rowIcon},
    {"Hamburger", Glyph::Hamburger, ThreeModes, OffOnly, toolBarIcon},
};

struct ThemeName
{
    const char* name;
    IconTheme theme;
};
const ThemeName themes[] = {{"Light", IconTheme::Light}, {"Dark", IconTheme::Dark}};

struct ModeName
{
    const char* name;
    IconMode mode;
};
const ModeName modes[] = {
    {"Normal", IconMode::Normal}, {"Disabled", IconMode::Disabled}, {"Active", IconMode::Active}, {"Selected", IconMode::Selected}};

struct StateName
{
    const char* name;
    bool on;
};
// On comes before Off, so for each mode an On file precedes its Off file.
const StateName states[] = {{"On", true}, {"Off", false}};

void addIcons(std::vector<Picture>& out)
{
    for (const IconFamily& family : iconFamilies)
        for (const ThemeName& theme : themes)
            for (const ModeName& mode : modes)
            {
                // Undo yields 2 themes x 3 modes x 1 state = 6 pictures; LockEntity yields 2 x 4 x
                // 2 = 16.
                if (mode.mode == IconMode::Selected && family.modes != FourModes)
                    continue;
                for (const StateName& state : states)
                {
                    if (state.on && family.states != OnAndOff)
                        continue;
                    // For example "Resources/Icons/LinkViews_Dark_Active_On.png".
                    const QString path = QStringLiteral("Resources/Icons/%1_%2_%3_%4.png")
                                             .arg(QLatin1String(family.name), QLatin1String(theme.name),
                                                  QLatin1String(mode.name), QLatin1String(state.name));
                    // The lambda captures these plain copies by value, so the callback depends on
                    // no loop variable.
                    const Glyph glyph = family.glyph;
                    const IconTheme iconTheme = theme.theme;
                    const IconMode iconMode = mode.mode;
                    const bool on = state.on;
                    out.push_back({path, QSize(family.side, family.side), [=](const QSize& size) {
                                       return drawIcon(glyph, iconTheme, iconMode, on, size);
                                   }});
                }
            }
}

void addArtwork(std::vector<Picture>& out)
{
    // Splitter handles are 4 pixels thick with a 1-pixel margin and at most 25
    // long: the grip fits in the 2-pixel middle.
    for (const bool light : {true, false})
    {
        const QString theme = light ? QStringLiteral("light") : QStringLiteral("dark");
        // The vertical grip is 23 x 2 and the horizontal grip 2 x 23, the same sizes swapped.
        out.push_back({QStringLiteral("Resources/Icons/splitter_vert_%1.png").arg(theme), QSize(23, 2),
                       [=](const QSize& size) { return drawSplitterGrip(true, light, size); }});
        out.push_back({QStringLiteral("Resources/Icons/splitter_horiz_%1.png").arg(theme), QSize(2, 23),
                       [=](const QSize& size) { return drawSplitterGrip(false, light, size); }});
    }
    // Combo boxes in the panels are 20 pixels high.
    out.push_back({QStringLiteral("Resources/Icons/ComboBox_DropDown_Arrow.png"), QSize(10, 6), drawComboArrow});
    out.push_back({QStringLiteral("Resources/Graphics/splash.png"), QSize(480, 300), drawSplash});
    // The logo is scaled down into the about dialog's 100 x 100 label and serves as window icon.
    out.push_back({QStringLiteral("Resources/Icons/PyxoDesignTool.png"), QSize(256, 256), drawLogo});
    // main picks the writer format from the file suffix, so this 64 x 64 copy is written in the
    // ico format.
    out.push_back({QStringLiteral("Resources/Icons/PyxoDesignTool.ico"), QSize(64, 64), drawLogo});

    // Open-file tiles: 26 x 32 pictures on a 32 x 32 proxy button.
    struct Tile
    {
        const char* name;
        TileKind kind;
    };
    for (const Tile& tile : {Tile{"OpenFile", TileKind::OpenFile}, Tile{"RecentFile", TileKind::RecentFile}})
        for (const bool light : {true, false})
            for (const bool hovered : {false, true})
            {
                // Only On pictures are made. Not hovered maps to "Active", giving eight files such
                // as "Resources/Buttons/RecentFile_Light_Hover_On.png".
                const QString path = QStringLiteral("Resources/Buttons/%1_%2_%3_On.png")
                                         .arg(QLatin1String(tile.name), light ? QStringLiteral("Light") : QStringLiteral("Dark"),
                                              hovered ? QStringLiteral("Hover") : QStringLiteral("Active"));
                const TileKind kind = tile.kind;
                out.push_back({path, QSize(26, 32), [=](const QSize& size) { return drawTilePicture(kind, light, hovered, size); }});
            }

    // Shown at a device pixel ratio of 1.75: 32 logical pixels.
    out.push_back({QStringLiteral("Resources/Cursors/rotate_win.png"), QSize(56, 56), drawRotateCursor});
}

} // namespace

std::vector<Picture> allPictures()
{
    std::vector<Picture> out;
    // Icons are added before artwork.
    addIcons(out);
    addArtwork(out);
    return out;
}

} // namespace quanvel::imagegen
