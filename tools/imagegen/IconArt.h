#pragma once

// Draws one variant of one tool-bar or entity-list icon: a glyph per icon,
// coloured by theme and mode, with the on and off state told apart by the glyph.

#include <QImage>
#include <QSize>

namespace quanvel::imagegen {

enum class Glyph
{
    AddSurface,
    DuplicateSurface,
    AddSpeaker,
    DuplicateSpeaker,
    Undo,
    Redo,
    RemoveEntity,
    LinkViews,
    ZoomToFit,
    ColorPicker,
    TransparentEntity,
    VisibleEntity,
    MuteSpeaker,
    LockEntity,
    Hamburger
};

enum class IconTheme
{
    Light,
    Dark
};

enum class IconMode
{
    Normal,
    Disabled,
    Active,
    Selected
};

QImage drawIcon(Glyph glyph, IconTheme theme, IconMode mode, bool on, const QSize& size);

} // namespace quanvel::imagegen
