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
    static std::map<int, IconRenderer> read;
    const auto found = read.find(iconId);
    if (found != read.end())
        return found->second;
    IconRenderer renderer;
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
    return QString::number(id) + QLatin1Char(';') + propertyName;
}

EntitySelectionData::EntitySelectionData(Id id, const QString& name, IBindablePropertyEventListener* listener,
                                         bool transparent, bool visible, bool locked, const QColor& color, bool muted)
    : m_id(id)
{
    try {
        CheckAlloc(listener);

        m_colorPicker = BindableProperty::createColorPickerButton(rowKey(id, QStringLiteral("Entity_Color")));
        CheckAlloc(m_colorPicker);
        m_loose.push_back(m_colorPicker);
        m_colorPicker->widget()->setObjectName(QStringLiteral("Entity_Color"));
        m_colorPicker->setEventListener(listener);
        m_colorPicker->widget()->setFocusPolicy(Qt::NoFocus);
        m_colorPicker->setBoundValue(QVariant::fromValue(color), false);

        // The first name is shown as given: the typing rules apply to edits.
        m_nameItem = new EntityNameTableWidgetItem();
        CheckAlloc(m_nameItem);
        m_nameItem->setData(Qt::DisplayRole, name);
        if (locked)
            m_nameItem->setFlags(m_nameItem->flags() & ~Qt::ItemIsEditable);

        m_transparency = makeIconToggle(IconRenderer::TransparentEntity, QStringLiteral("Entity_Transparency"),
                                        listener, transparent);
        m_mute = makeIconToggle(IconRenderer::MuteSpeaker, QStringLiteral("Entity_Mute"), listener, muted);
        m_visibility = makeIconToggle(IconRenderer::VisibleEntity, QStringLiteral("Entity_Visibility"), listener,
                                      visible);
        m_lock = makeIconToggle(IconRenderer::LockEntity, QStringLiteral("Entity_Lock"), listener, locked);

        setLocked(locked);

        m_colorContainer = makeContainer(m_colorPicker, true);
        m_transparencyContainer = makeContainer(m_transparency, false);
        m_visibilityContainer = makeContainer(m_visibility, false);
        m_lockContainer = makeContainer(m_lock, false);
        m_muteContainer = makeContainer(m_mute, false);
    } catch (...) {
        releaseAll();
        throw;
    }
}

EntitySelectionData::~EntitySelectionData()
{
    releaseAll();
}

// Containers first: deleting one deletes the control widget inside it, and a
// BindableProperty whose widget is gone then releases only itself, so no
// widget is destroyed twice.
void EntitySelectionData::releaseAll()
{
    for (QWidget* container : m_containers)
        delete container;
    m_containers.clear();
    for (BindableProperty* property : m_properties)
        delete property;
    m_properties.clear();
    for (BindableProperty* property : m_loose)
        delete property;
    m_loose.clear();
    delete m_nameItem;
    m_nameItem = nullptr;
    for (QTableWidgetItem* item : m_fillerItems)
        delete item;
    m_fillerItems.clear();
    m_colorContainer = m_transparencyContainer = m_visibilityContainer = m_lockContainer = m_muteContainer = nullptr;
    m_colorPicker = m_transparency = m_visibility = m_lock = m_mute = nullptr;
}

BindableProperty* EntitySelectionData::makeIconToggle(int iconId, const QString& propertyName,
                                                      IBindablePropertyEventListener* listener, bool value)
{
    BindableProperty* toggle =
        BindableProperty::createIconButton(rowKey(m_id, propertyName), rendererFor(iconId), true, QKeySequence());
    CheckAlloc(toggle);
    m_loose.push_back(toggle);
    toggle->widget()->setObjectName(propertyName);
    toggle->widget()->setFocusPolicy(Qt::NoFocus);
    toggle->setEventListener(listener);
    toggle->setBoundValue(value, false);
    return toggle;
}

QWidget* EntitySelectionData::makeContainer(BindableProperty* control, bool colorMargins)
{
    auto* container = new QWidget();
    CheckAlloc(container);
    m_containers.push_back(container);
    auto* layout = new QHBoxLayout(container);
    layout->setAlignment(Qt::AlignHCenter);
    if (colorMargins)
        layout->setContentsMargins(15, 0, 0, 0);
    else
        layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(control->widget());
    container->setFocusPolicy(Qt::NoFocus);
    control->widget()->setFocusPolicy(Qt::NoFocus);
    container->setObjectName(control->name() + QStringLiteral("ContainerWidget"));
    m_properties.push_back(control);
    m_loose.erase(std::remove(m_loose.begin(), m_loose.end(), control), m_loose.end());
    return container;
}

void EntitySelectionData::onThemeChanged(const UiTypes::UiTheme& theme)
{
    m_dayTheme = theme == UiTypes::Day;
    for (BindableProperty* property : m_properties)
        property->onThemeChanged(theme);
}

void EntitySelectionData::setLocked(bool locked)
{
    m_lock->setBoundValue(locked, false);
    m_transparency->setEnabled(!locked, false);
    m_colorPicker->setEnabled(!locked, false);
    m_visibility->setEnabled(!locked, false);
    m_mute->setEnabled(!locked, false);
    m_colorPicker->onThemeChanged(m_dayTheme ? UiTypes::Day : UiTypes::Night);
    if (locked)
        m_nameItem->setFlags(m_nameItem->flags() & ~Qt::ItemIsEditable);
    else
        m_nameItem->setFlags(m_nameItem->flags() | Qt::ItemIsEditable);
}

bool EntitySelectionData::isLocked() const
{
    return m_lock->value().toBool();
}

void EntitySelectionData::setStyle(const QString& styleSheet, bool selected)
{
    for (QWidget* container : m_containers) {
        // Setting the same sheet again only polishes the widget again: every
        // selection change styles every row of the list.
        if (container->styleSheet() != styleSheet)
            container->setStyleSheet(styleSheet);
        container->setFocusPolicy(Qt::NoFocus);
    }
    for (BindableProperty* property : m_properties)
        property->setSelected(selected);
}

QTableWidgetItem* EntitySelectionData::makeFillerItem()
{
    auto* item = new QTableWidgetItem();
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    m_fillerItems.push_back(item);
    return item;
}

} // namespace quanvel
