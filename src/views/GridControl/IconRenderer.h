#pragma once

#include "src/data/UiTypes.h"
#include "src/views/Adapters/IAppThemeListener.h"

#include <QIcon>
#include <QString>

#include <map>

class QAbstractButton;

namespace quanvel {

// The pictures of one icon (tool-bar, entity-list, colour-picker or menu
// button) for both colour themes, by mode and state, read from the compiled-in
// resources ":/Resources/Icons/<name>_<Light|Dark>_<mode>_<On|Off>.png".
// A button keeps its own copy and shows one explicit picture at a time.
class IconRenderer : public IAppThemeListener
{
public:
    // Icon indices, the first part of the file name.
    enum Icon : int
    {
        AddSurface = 0,
        DuplicateSurface = 1,
        AddSpeaker = 2,
        DuplicateSpeaker = 3,
        Undo = 4,
        Redo = 5,
        RemoveEntity = 6,
        LinkViews = 7,
        ZoomToFit = 8,
        ColorPicker = 9,
        TransparentEntity = 10,
        VisibleEntity = 11,
        MuteSpeaker = 12,
        LockEntity = 13,
        Hamburger = 14
    };

    IconRenderer() = default;
    IconRenderer(const IconRenderer&) = default;
    IconRenderer& operator=(const IconRenderer&) = default;
    ~IconRenderer() override = default;

    // Stores the theme; the owner applies the icon again to show it.
    void onThemeChanged(const UiTypes::UiTheme& theme) override;

    // Adds the picture of one theme, mode and state variant. Throws
    // std::logic_error (after logging it) when the resource is missing or
    // cannot be read; pictures added before stay.
    void addFile(int iconIndex, const int& theme, QIcon::Mode mode, QIcon::State state);

    // True when there are pictures for both themes.
    bool hasIcons() const;

    // Shows the picture of the current theme for mode and state on the button,
    // as its only icon, and fixes the button to the picture's size. Does nothing
    // for a null button or without pictures for the current theme.
    void applyIcon(QAbstractButton* button, QIcon::Mode mode, QIcon::State state) const;

    UiTypes::UiTheme theme() const { return m_theme; }

    // The resource name of one variant; an index outside a table contributes
    // nothing to the name.
    static QString fileName(int iconIndex, int theme, QIcon::Mode mode, QIcon::State state);

private:
    std::map<int, QIcon> m_icons;
    UiTypes::UiTheme m_theme = UiTypes::Day;
};

} // namespace quanvel
