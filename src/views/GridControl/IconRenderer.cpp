/*
 * Keeps one icon's pictures in a map from theme to QIcon. Each QIcon gathers the mode and state
 * variants that addFile reads from resource files named by fileName. applyIcon takes the current
 * theme's picture for one mode and state and puts it on a button as a plain icon. A missing or
 * unreadable file is logged and thrown.
 */
#include "src/views/GridControl/IconRenderer.h"

#include "src/data/Logging/TidewellLogger.h"

#include <QAbstractButton>
#include <QFile>
#include <QPixmap>

#include <array>
#include <stdexcept>

namespace quanvel {

namespace {

constexpr const char* kSource = "src/views/GridControl/IconRenderer";

// Indexed by IconRenderer::Icon; each part ends in "_", so the parts join without separators.
constexpr std::array<const char*, 15> kIconNames = {
    "AddSurface_", "DuplicateSurface_", "AddSpeaker_", "DuplicateSpeaker_", "Undo_",
    "Redo_", "RemoveEntity_", "LinkViews_", "ZoomToFit_", "ColorPicker_",
    "TransparentEntity_", "VisibleEntity_", "MuteSpeaker_", "LockEntity_", "Hamburger_"};
// By UiTypes::UiTheme: Night 0, Day 1.
constexpr std::array<const char*, 2> kThemeNames = {"Dark_", "Light_"};
// By QIcon::Mode: Normal, Disabled, Active, Selected.
constexpr std::array<const char*, 4> kModeNames = {"Normal_", "Disabled_", "Active_", "Selected_"};
// By QIcon::State: On 0, Off 1.
constexpr std::array<const char*, 2> kStateNames = {"On.png", "Off.png"};

// An index outside the table gives an empty part; the name is still built and left to the
// existence check in addFile.
template <size_t N>
QLatin1String part(const std::array<const char*, N>& table, int index)
{
    if (index < 0 || size_t(index) >= N)
        return QLatin1String("");
    return QLatin1String(table[size_t(index)]);
}

// Logs under the function name addFile with the given line, then throws a copy of the same error.
[[noreturn]] void fail(const QString& text, int line)
{
    const std::logic_error error(text.toStdString());
    TidewellLogger::instance().logException(error, kSource, "addFile", line);
    throw error;
}

} // namespace

void IconRenderer::onThemeChanged(const UiTypes::UiTheme& theme)
{
    m_theme = theme;
}

QString IconRenderer::fileName(int iconIndex, int theme, QIcon::Mode mode, QIcon::State state)
{
    // Example: fileName(Undo, 1, QIcon::Disabled, QIcon::Off) gives
    // ":/Resources/Icons/Undo_Light_Disabled_Off.png".
    return QStringLiteral(":/Resources/Icons/") + part(kIconNames, iconIndex) + part(kThemeNames, theme) +
           part(kModeNames, int(mode)) + part(kStateNames, int(state));
}

void IconRenderer::addFile(int iconIndex, const int& theme, QIcon::Mode mode, QIcon::State state)
{
    const QString file = fileName(iconIndex, theme, mode, state);
    if (!QFile::exists(file))
        fail(file + QStringLiteral(" Icon filename specified was not found"), 92);

    const QIcon icon(file);
    if (icon.isNull())
        fail(QStringLiteral("Icon filename was invalid"), 102);

    // The file already is the picture of this mode and state: it is taken as
    // drawn. Asking the icon for another mode would have the style derive a
    // second, faded look from it (a disabled picture greyed once more).
    const QList<QSize> sizes = icon.availableSizes(QIcon::Normal, QIcon::Off);
    // A QIcon built from one file holds it as Normal and Off, so its size and pixmap are looked up
    // there; no sizes means the file gave no image.
    const QPixmap pixmap = sizes.isEmpty() ? QPixmap() : icon.pixmap(sizes.first(), QIcon::Normal, QIcon::Off);
    if (pixmap.isNull())
        fail(QStringLiteral("Pixmap from icon was invalid"), 110);

    // The theme's entry is only created here, after every check passed, so hasIcons counts a theme
    // once one of its pictures was read.
    m_icons[theme].addPixmap(pixmap, mode, state);
}

bool IconRenderer::hasIcons() const
{
    return m_icons.count(UiTypes::Night) != 0 && m_icons.count(UiTypes::Day) != 0;
}

void IconRenderer::applyIcon(QAbstractButton* button, QIcon::Mode mode, QIcon::State state) const
{
    if (button == nullptr)
        return;
    // m_theme starts as Day, so a renderer never told of a theme shows the Day pictures.
    const auto found = m_icons.find(m_theme);
    if (found == m_icons.end())
        return;
    const QList<QSize> sizes = found->second.availableSizes(QIcon::Normal, QIcon::Off);
    if (sizes.isEmpty())
        return;
    const QSize size = sizes.first();
    const QPixmap pixmap = found->second.pixmap(size, mode, state);
    // The button takes exactly the picture's size, and the one-picture icon replaces any earlier
    // one.
    button->setFixedSize(size);
    button->setIcon(QIcon(pixmap));
    button->setIconSize(size);
}

} // namespace quanvel
