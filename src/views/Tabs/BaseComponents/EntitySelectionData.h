#pragma once

#include "src/views/Adapters/IAppThemeListener.h"
#include "src/views/Tabs/BaseComponents/EntityListTypes.h"

#include <QColor>
#include <QString>

#include <vector>

class QTableWidgetItem;
class QWidget;

namespace quanvel {

class BindableProperty;
class EntityNameTableWidgetItem;
class IBindablePropertyEventListener;

// One row of the entity list: the name item and the five row controls
// (colour, transparency, visibility, lock, mute), each in a container widget.
// A row makes its controls when it first comes into view: a venue of
// thousands of surfaces would otherwise make, lay out and destroy five
// widgets per row on every paste, delete, undo and redo, most of them never
// seen. Until then the row holds the values the controls are to show. Once
// made, a row has all five; the list's mode decides which it shows. The row
// owns its containers (with the control widgets inside them), its name item
// and its filler items until the table takes them.
class EntitySelectionData : public IAppThemeListener
{
public:
    // Throws (allocation check) when the name item cannot be made or no
    // event listener is given.
    EntitySelectionData(Id id, const QString& name, IBindablePropertyEventListener* listener, bool transparent,
                        bool visible, bool locked, const QColor& color, bool muted);
    ~EntitySelectionData() override;
    EntitySelectionData(const EntitySelectionData&) = delete;
    EntitySelectionData& operator=(const EntitySelectionData&) = delete;

    // The control key of a property of this row: "<id>;<property name>".
    static QString rowKey(Id id, const QString& propertyName);

    // Makes the five controls from the row's values and theme (once). Throws
    // (allocation check) when one cannot be made, and then leaves none.
    void makeControls();
    bool hasControls() const { return m_colorContainer != nullptr; }

    void onThemeChanged(const UiTypes::UiTheme& theme) override;

    // Lock toggle value (no event); the other controls enabled exactly when
    // unlocked (values kept); the name editable exactly when unlocked.
    void setLocked(bool locked);
    bool isLocked() const;
    // The values the controls show (or are to show), set without an event.
    bool isTransparent() const;
    bool isVisible() const;
    bool isMuted() const;
    QColor color() const;
    void setTransparent(bool transparent);
    void setVisible(bool visible);
    void setMuted(bool muted);
    void setColor(const QColor& color);
    // Row styling: the containers' background and the controls' selected look
    // (nothing before the controls are made).
    void setStyle(const QString& styleSheet, bool selected);
    // The look the row is to take when it next comes into view: restyling a
    // row's widgets costs as much out of view as in it.
    void setPendingStyle(bool selected) { m_pendingStyle = selected ? 1 : 0; }
    void clearPendingStyle() { m_pendingStyle = -1; }
    bool hasPendingStyle() const { return m_pendingStyle >= 0; }
    bool pendingSelected() const { return m_pendingStyle == 1; }
    // Whether the table holds the row's containers: it takes them when the
    // row first comes into view, as each one costs a layout and a polish.
    bool isPlaced() const { return m_placed; }
    void setPlaced() { m_placed = true; }
    // The row's index in the list's table, kept by the list.
    int rowIndex() const { return m_rowIndex; }
    void setRowIndex(int index) { m_rowIndex = index; }
    // Removed during an open batch: still in the table, no longer found.
    bool isLeaving() const { return m_leaving; }
    void setLeaving() { m_leaving = true; }

    // Makes a plain, not editable cell item kept by the row.
    QTableWidgetItem* makeFillerItem();

    Id id() const { return m_id; }
    EntityNameTableWidgetItem* nameItem() const { return m_nameItem; }
    BindableProperty* colorPicker() const { return m_colorPicker; }
    BindableProperty* transparency() const { return m_transparency; }
    BindableProperty* visibility() const { return m_visibility; }
    BindableProperty* lock() const { return m_lock; }
    BindableProperty* mute() const { return m_mute; }
    QWidget* colorContainer() const { return m_colorContainer; }
    QWidget* transparencyContainer() const { return m_transparencyContainer; }
    QWidget* visibilityContainer() const { return m_visibilityContainer; }
    QWidget* lockContainer() const { return m_lockContainer; }
    QWidget* muteContainer() const { return m_muteContainer; }
    bool isDayTheme() const { return m_dayTheme; }

private:
    BindableProperty* makeIconToggle(int iconId, const QString& propertyName, bool value);
    QWidget* makeContainer(BindableProperty* control, bool colorMargins);
    void releaseControls();
    void releaseAll();
    void enableForLock(bool locked);

    Id m_id;
    IBindablePropertyEventListener* m_listener;
    // The controls' values until they are made; the controls hold them after.
    bool m_transparent;
    bool m_visible;
    bool m_locked;
    QColor m_color;
    bool m_muted;
    EntityNameTableWidgetItem* m_nameItem = nullptr;
    BindableProperty* m_colorPicker = nullptr;
    QWidget* m_colorContainer = nullptr;
    BindableProperty* m_transparency = nullptr;
    QWidget* m_transparencyContainer = nullptr;
    BindableProperty* m_visibility = nullptr;
    QWidget* m_visibilityContainer = nullptr;
    BindableProperty* m_lock = nullptr;
    QWidget* m_lockContainer = nullptr;
    BindableProperty* m_mute = nullptr;
    QWidget* m_muteContainer = nullptr;
    bool m_dayTheme = false;
    // -1 none, else the selected state still to be shown.
    int m_pendingStyle = -1;
    bool m_placed = false;
    int m_rowIndex = -1;
    bool m_leaving = false;
    std::vector<QWidget*> m_containers;
    std::vector<BindableProperty*> m_properties;
    std::vector<QTableWidgetItem*> m_fillerItems;
    // Made before the controls have containers, so deleted apart if making
    // the controls fails half-way.
    std::vector<BindableProperty*> m_loose;
};

} // namespace quanvel
