/*
 * Holds one entity's row in the selection list: its id, its name cell and its flag and color
 * values, plus row controls (a color picker and four icon toggles, each in its own container
 * widget) that are made only on demand. While the controls exist they hold the values and the
 * getters read them; releaseControls copies the values back so the widgets can be dropped and
 * later rebuilt by makeControls. A control stays in m_loose from creation until makeContainer
 * moves it to m_properties, and containers are listed in m_containers, so an exception midway
 * frees whatever was made. The theme is remembered so that controls made later match it.
 */
#include "src/views/Tabs/BaseComponents/EntitySelectionData.h"

#include "src/Utility/ApiChecker.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/IconRenderer.h"
#include "src/views/Tabs/BaseComponents/EntityNameTableWidgetItem.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QWidget>

#include <algorithm>
#include <map>

namespace quanvel {

namespace {
// Every picture of an icon: both themes, all four modes, both states. The
// compiled-in pictures never change, so each icon is read once and every row
// gets a copy (its icons share the pictures).
IconRenderer rendererFor(int iconId)
{
    // Filled once per icon id and never emptied; each call returns a copy of the stored renderer.
    static std::map<int, IconRenderer> read;
    const auto found = read.find(iconId);
    if (found != read.end())
        return found->second;
    IconRenderer renderer;
    // Two themes by four modes by two states: sixteen files are added per icon.
    for (int theme : {UiTypes::Night, UiTypes::Day})
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected})
            for (QIcon::State state : {QIcon::Off, QIcon::On})
                renderer.addFile(iconId, theme, mode, state);
    read.emplace(iconId, renderer);
    return renderer;
}
} // namespace

QString EntitySelectionData::rowKey(Id id, const QString& propertyName)
{
    // For id 42 and "Entity_Color" the key is "42;Entity_Color", distinct for each row and
    // property, so an event carries the entity it concerns.
    return QString::number(id) + QLatin1Char(';') + propertyName;
}

EntitySelectionData::EntitySelectionData(Id id, const QString& name, IBindablePropertyEventListener* listener,
                                         bool transparent, bool visible, bool locked, const QColor& color, bool muted)
    : m_id(id),
      m_listener(listener),
      m_transparent(transparent),
      m_visible(visible),
      m_locked(locked),
      m_color(color),
      m_muted(muted)
{
    // The listener must not be null: every control made later reports to it.
    CheckAlloc(listener);
    // The first name is shown as given: the typing rules apply to edits.
    m_nameItem = new EntityNameTableWidgetItem();
    CheckAlloc(m_nameItem);
    m_nameItem->setData(Qt::DisplayRole, name);
    // A row that starts locked has a name cell that cannot be edited, as setLocked would leave it.
    if (locked)
        m_nameItem->setFlags(m_nameItem->flags() & ~Qt::ItemIsEditable);
}

EntitySelectionData::~EntitySelectionData()
{
    releaseAll();
}

void EntitySelectionData::makeControls()
{
    // A second call while the controls exist does nothing, so placing a row again builds nothing
    // twice.
    if (hasControls())
        return;
    try {
        m_colorPicker = BindableProperty::createColorPickerButton(rowKey(m_id, QStringLiteral("Entity_Color")));
        CheckAlloc(m_colorPicker);
        // Listed at once so that the catch below deletes it if a later step throws.
        m_loose.push_back(m_colorPicker);
        m_colorPicker->widget()->setObjectName(QStringLiteral("Entity_Color"));
        m_colorPicker->setEventListener(m_listener);
        m_colorPicker->widget()->setFocusPolicy(Qt::NoFocus);
        // The picker starts from the color the row kept while it had no controls.
        m_colorPicker->setBoundValue(QVariant::fromValue(m_color), false);

        m_transparency = makeIconToggle(IconRenderer::TransparentEntity, QStringLiteral("Entity_Transparency"),
                                        m_transparent);
        m_mute = makeIconToggle(IconRenderer::MuteSpeaker, QStringLiteral("Entity_Mute"), m_muted);
        m_visibility = makeIconToggle(IconRenderer::VisibleEntity, QStringLiteral("Entity_Visibility"), m_visible);
        m_lock = makeIconToggle(IconRenderer::LockEntity, QStringLiteral("Entity_Lock"), m_locked);
        // Before the containers: enabling a control gives it back the focus
        // policy it had, and a row's controls never take the focus.
        enableForLock(m_locked);

        m_colorContainer = makeContainer(m_colorPicker, true);
        m_transparencyContainer = makeContainer(m_transparency, false);
        m_visibilityContainer = makeContainer(m_visibility, false);
        m_lockContainer = makeContainer(m_lock, false);
        m_muteContainer = makeContainer(m_mute, false);

        // Controls built after a theme change take the theme the row remembered.
        onThemeChanged(m_dayTheme ? UiTypes::Day : UiTypes::Night);
    } catch (...) {
        // Frees every container and property made so far, nulls the pointers, and passes the
        // exception on.
        releaseControls();
        throw;
    }
}

// Containers first: deleting one deletes the control widget inside it, and a
// BindableProperty whose widget is gone then releases only itself, so no
// widget is destroyed twice. The values go back to the row.
void EntitySelectionData::releaseControls()
{
    if (hasControls()) {
        // Read through the getters while the controls still exist, so a value changed by a click
        // is kept once the widgets are gone.
        m_transparent = isTransparent();
        m_visible = isVisible();
        m_locked = isLocked();
        m_color = color();
        m_muted = isMuted();
    }
    for (QWidget* container : m_containers)
        delete container;
    m_containers.clear();
    for (BindableProperty* property : m_properties)
        delete property;
    m_properties.clear();
    for (BindableProperty* property : m_loose)
        delete property;
    m_loose.clear();
    // With the pointers null the getters fall back to the stored fields and hasControls no longer
    // holds.
    m_colorContainer = m_transparencyContainer = m_visibilityContainer = m_lockContainer = m_muteContainer = nullptr;
    m_colorPicker = m_transparency = m_visibility = m_lock = m_mute = nullptr;
}

void EntitySelectionData::releaseAll()
{
    releaseControls();
    // The row owns its name cell and filler items and deletes them only here, after its controls.
    delete m_nameItem;
    m_nameItem = nullptr;
    for (QTableWidgetItem* item : m_fillerItems)
        delete item;
    m_fillerItems.clear();
}

BindableProperty* EntitySelectionData::makeIconToggle(int iconId, const QString& propertyName, bool value)
{
    // The copy from rendererFor shares the already read pictures instead of reading them again.
    BindableProperty* toggle =
        BindableProperty::createIconButton(rowKey(m_id, propertyName), rendererFor(iconId), true, QKeySequence());
    CheckAlloc(toggle);
    m_loose.push_back(toggle);
    toggle->widget()->setObjectName(propertyName);
    toggle->widget()->setFocusPolicy(Qt::NoFocus);
    toggle->setEventListener(m_listener);
    toggle->setBoundValue(value, false);
    return toggle;
}

QWidget* EntitySelectionData::makeContainer(BindableProperty* control, bool colorMargins)
{
    auto* container = new QWidget();
    CheckAlloc(container);
    // Listed before its layout is built, so an exception from here on still frees it.
    m_containers.push_back(container);
    auto* layout = new QHBoxLayout(container);
    layout->setAlignment(Qt::AlignHCenter);
    // Only the color picker's container has a 15-pixel left margin; the toggles sit flush.
    if (colorMargins)
        layout->setContentsMargins(15, 0, 0, 0);
    else
        layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(control->widget());
    container->setFocusPolicy(Qt::NoFocus);
    control->widget()->setFocusPolicy(Qt::NoFocus);
    container->setObjectName(control->name() + QStringLiteral("ContainerWidget"));
    m_properties.push_back(control);
    // Moving the control from m_loose to m_properties keeps it in exactly one list, so
    // releaseControls deletes it once.
    m_loose.erase(std::remove(m_loose.begin(), m_loose.end(), control), m_loose.end());
    return container;
}

void EntitySelectionData::onThemeChanged(const UiTypes::UiTheme& theme)
{
    // Kept for controls made later and for enableForLock.
    m_dayTheme = theme == UiTypes::Day;
    for (BindableProperty* property : m_properties)
        property->onThemeChanged(theme);
}

void EntitySelectionData::setLocked(bool locked)
{
    m_locked = locked;
    // Without controls only the field changes; the name cell's editability follows the lock either
    // way.
    if (hasControls()) {
        m_lock->setBoundValue(locked, false);
        enableForLock(locked);
    }
    if (locked)
        m_nameItem->setFlags(m_nameItem->flags() & ~Qt::ItemIsEditable);
    else
        m_nameItem->setFlags(m_nameItem->flags() | Qt::ItemIsEditable);
}

void EntitySelectionData::enableForLock(bool locked)
{
    // Needs the controls to exist. The lock toggle itself is left enabled, so a locked row can
    // still be unlocked.
    m_transparency->setEnabled(!locked, false);
    m_colorPicker->setEnabled(!locked, false);
    m_visibility->setEnabled(!locked, false);
    m_mute->setEnabled(!locked, false);
    // The picker is given the current theme again after its enabled state changes.
    m_colorPicker->onThemeChanged(m_dayTheme ? UiTypes::Day : UiTypes::Night);
}

// A made control holds the value: a click changes it before anyone tells
// the row.
bool EntitySelectionData::isLocked() const
{
    return m_lock ? m_lock->value().toBool() : m_locked;
}

bool EntitySelectionData::isTransparent() const
{
    return m_transparency ? m_transparency->value().toBool() : m_transparent;
}

bool EntitySelectionData::isVisible() const
{
    return m_visibility ? m_visibility->value().toBool() : m_visible;
}

bool EntitySelectionData::isMuted() const
{
    return m_mute ? m_mute->value().toBool() : m_muted;
}

QColor EntitySelectionData::color() const
{
    return m_colorPicker ? m_colorPicker->value().value<QColor>() : m_color;
}

void EntitySelectionData::setTransparent(bool transparent)
{
    // The field is written too, so the value outlives a later release of the controls.
    m_transparent = transparent;
    if (m_transparency)
        m_transparency->setBoundValue(transparent, false);
}

void EntitySelectionData::setVisible(bool visible)
{
    m_visible = visible;
    if (m_visibility)
        m_visibility->setBoundValue(visible, false);
}

void EntitySelectionData::setMuted(bool muted)
{
    m_muted = muted;
    if (m_mute)
        m_mute->setBoundValue(muted, false);
}

void EntitySelectionData::setColor(const QColor& color)
{
    m_color = color;
    if (m_colorPicker)
        m_colorPicker->setBoundValue(QVariant::fromValue(color), false);
}

void EntitySelectionData::setStyle(const QString& styleSheet, bool selected)
{
    for (QWidget* container : m_containers) {
        // Setting the same sheet again only polishes the widget again: every
        // selection change styles every row of the list.
        if (container->styleSheet() != styleSheet)
            container->setStyleSheet(styleSheet);
        // The focus policy is set again on every styling, keeping the containers out of the focus
        // chain.
        container->setFocusPolicy(Qt::NoFocus);
    }
    for (BindableProperty* property : m_properties)
        property->setSelected(selected);
}

QTableWidgetItem* EntitySelectionData::makeFillerItem()
{
    auto* item = new QTableWidgetItem();
    // Filler cells cannot be edited; the row owns them and deletes them in releaseAll.
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    m_fillerItems.push_back(item);
    return item;
}

} // namespace quanvel
