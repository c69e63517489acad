#pragma once

// The pictures the application names, written out again from the places that
// use them, independent of the image tool's own table: the icon renderer's
// file-name scheme and variant table, the style sheets' url()s, the splash, the
// window icon and logo, the open-file tiles and the rotate cursor.

#include <QString>
#include <QStringList>

#include <vector>

namespace quanvel::imagegen::test {

struct IconVariants
{
    QString name;
    QStringList modes;
    QStringList states;
};

inline std::vector<IconVariants> iconVariantTable()
{
    const QStringList three{"Normal", "Disabled", "Active"};
    const QStringList four{"Normal", "Disabled", "Active", "Selected"};
    const QStringList off{"Off"};
    const QStringList both{"On", "Off"};
    std::vector<IconVariants> table;
    for (const char* name : {"AddSurface", "DuplicateSurface", "AddSpeaker", "DuplicateSpeaker", "Undo", "Redo",
                             "RemoveEntity", "ZoomToFit", "Hamburger"})
        table.push_back({name, three, off});
    table.push_back({"LinkViews", three, both});
    table.push_back({"ColorPicker", four, off});
    for (const char* name : {"TransparentEntity", "VisibleEntity", "MuteSpeaker", "LockEntity"})
        table.push_back({name, four, both});
    return table;
}

inline QString iconPath(const QString& name, const QString& theme, const QString& mode, const QString& state)
{
    return QStringLiteral(":/Resources/Icons/%1_%2_%3_%4.png").arg(name, theme, mode, state);
}

// Every variant of one icon, both themes.
inline QStringList iconPaths(const IconVariants& icon)
{
    QStringList paths;
    for (const char* theme : {"Light", "Dark"})
        for (const QString& mode : icon.modes)
            for (const QString& state : icon.states)
                paths << iconPath(icon.name, theme, mode, state);
    return paths;
}

// The url()s of the Day and Night application style sheets.
inline QStringList styleSheetUrls()
{
    return {":/Resources/Icons/splitter_vert_light.png", ":/Resources/Icons/splitter_vert_dark.png",
            ":/Resources/Icons/splitter_horiz_light.png", ":/Resources/Icons/splitter_horiz_dark.png",
            ":/Resources/Icons/ComboBox_DropDown_Arrow.png"};
}

inline QStringList tilePaths()
{
    QStringList paths;
    for (const char* kind : {"OpenFile", "RecentFile"})
        for (const char* theme : {"Light", "Dark"})
            for (const char* look : {"Active", "Hover"})
                paths << QStringLiteral(":/Resources/Buttons/%1_%2_%3_On.png").arg(kind, theme, look);
    return paths;
}

} // namespace quanvel::imagegen::test
