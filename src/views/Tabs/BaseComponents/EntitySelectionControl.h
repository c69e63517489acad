#pragma once

#include "src/views/Adapters/IAppThemeListener.h"
#include "src/views/GridControl/IBindablePropertyEventListener.h"
#include "src/views/Tabs/BaseComponents/EntityListTypes.h"
#include "src/views/Tabs/BaseComponents/IPropertyChangeListener.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTableWidget>
#include <QVariant>

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace quanvel {

class BindableProperty;
class BoundPropertiesGrid;
class EntitySelectionData;
class IEntityChangeListener;
class IEntitySelectionListener;

// The table of a work tab's items, one row each, and the switchboard between
// the tab's property panel and its adapter: events of the row controls and of
// the attached panel reach the adapter with the identifier of the entity they
// concern, and the adapter pushes model values back with updatePropertyValue
// and model selections with setSelectedEntities.
class EntitySelectionControl : public QTableWidget,
                               public IPropertyChangeListener,
                               public IAppThemeListener,
                               public IBindablePropertyEventListener
{
    Q_OBJECT

public:
    enum Mode : int { Surfaces = 0, Loudspeakers = 1 };

    // The prefix names the list ("<prefix>EntitySelectionControl") and must
    // not be empty.
    EntitySelectionControl(int mode, const QString& objectNamePrefix, QWidget* parent = nullptr);
    ~EntitySelectionControl() override;

    void addEntity(Id id, const QString& name, bool transparent, bool visible, bool locked, const QColor& color,
                   bool muted);
    void removeEntity(Id id);
    // Every row at once (a project closed), in a time that grows with the
    // rows rather than with their square.
    void removeAllEntities();
    // Shows the model's selection without telling the selection listener.
    void setSelectedEntities(const QList<Id>& ids);
    void clearSelectedEntities();
    // One model value into the entity's row, or into the panel for a value
    // the row does not show.
    bool updatePropertyValue(Id id, const QString& propertyName, const QVariant& value);
    bool updatePropertyValue(const QString& propertyName, const QVariant& value);
    BindableProperty* getBoundProperty(const QString& propertyName) const;
    int rowOfEntity(Id id) const;
    // The entity's place among the rows that stay: a row removed during an
    // open batch still stands in the table until the batch ends. -1 for none.
    int placeOfEntity(Id id) const;
    void setPropertiesGrid(BoundPropertiesGrid* grid);
    void setEntityChangeListener(IEntityChangeListener* listener);
    void setEntitySelectionListener(IEntitySelectionListener* listener);

    void onThemeChanged(const UiTypes::UiTheme& theme) override;
    void onBoundPropertyChanged(BoundPropertyEvent eventType, const QString& name, const QVariant& value) override;
    void onPropertyValueChanged(const QString& key, PropertyValueKind& kind, const QVariant& value) override;
    void onPropertyFocusChanged(const QString& propertyName, bool hasFocus) override;

    // Many rows added or removed in one go (a project opened or closed, a
    // paste, a delete, their undo and redo): while the outermost batch is open
    // the table is hidden and its cell widgets are laid out once, when it
    // ends, instead of after every row. A null list makes an empty batch, and
    // a batch that outlives its list ends without it.
    class Batch
    {
    public:
        explicit Batch(EntitySelectionControl* list);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        QPointer<EntitySelectionControl> m_list;
    };

    // Rows added while one lives go in at the given place (as placeOfEntity
    // counts), each next one below the last, instead of at the end (an item
    // brought back by undo takes its old place). A place beyond the last, or a
    // null list, changes nothing.
    class RowPlace
    {
    public:
        RowPlace(EntitySelectionControl* list, int row);
        ~RowPlace();
        RowPlace(const RowPlace&) = delete;
        RowPlace& operator=(const RowPlace&) = delete;

    private:
        EntitySelectionControl* m_list;
        int m_previous;
    };

    // Read by tests and the GUI-test interface.
    int mode() const { return m_mode; }
    Id activeId() const { return m_activeId; }
    Id previousActiveId() const { return m_previousActiveId; }
    bool isSelectionHandlingSuppressed() const { return m_selectionHandlingSuppressed; }
    const std::vector<std::shared_ptr<EntitySelectionData>>& rows() const { return m_rows; }
    EntitySelectionData* rowData(Id id) const;
    QString rowColor() const { return m_rowColor; }
    QString selectedRowColor() const { return m_selectedRowColor; }

signals:
    void entitiesSelected(int numSelected);

public slots:
    void executeUglyPatch();
    void handleItemSelectionChanged();
    void handleEntityNameChanged(QTableWidgetItem* item);
    void setSelectedEntity(const QList<Id>& idList);
    QString formatSelectionColor(const QString& color);

protected:
    // While a name cell is edited the list watches the mouse everywhere: a
    // press outside the editor commits the name before the press acts, so
    // that a button which takes no focus (Add, Undo) cannot leave a typed
    // name shown but never recorded, or recorded in the middle of its own edit.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Rows come into view by scrolling, resizing, showing and rows added or
    // removed above them.
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

protected slots:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void watchNameEditor(QWidget* editor);
    void styleRow(EntitySelectionData& row, bool selected);
    void styleAllRowsUnselected();
    void styleRows(const std::unordered_set<const EntitySelectionData*>& selected);
    // Only the rows in view are styled at once; the others when they are
    // next painted.
    void styleRowAt(int index, bool selected, int firstInView, int lastInView);
    // The first and last table rows the viewport shows; last < first for none.
    std::pair<int, int> rowsInView() const;
    // Makes the row's controls and hands their containers to the table
    // (once); a row whose controls cannot be made stays unplaced.
    void placeRow(int index);
    // Places every row in view; nothing while a batch is open (its end does).
    void placeRowsInView();
    // Clears the selection and the active entity; the rows keep their style.
    void unselectAll();
    // Applies a lock to the row without the name cell reporting a rename.
    void lockRow(EntitySelectionData& row, bool locked);
    void enablePanelFor(bool locked);
    // Removes adjacent rows in one step: a table removes each row with a pass
    // over every cell widget and index it keeps, whatever the count.
    void removeRowRange(int first, int count);
    // The rows removed during a batch, in as few steps as they allow.
    void removeLeavingRows();
    // The table row of a place as placeOfEntity counts it; past the last,
    // the row count.
    int rowOfPlace(int place) const;
    // Gives the rows from the first on their table row indexes again.
    void renumberRows(int first);

    std::vector<std::shared_ptr<EntitySelectionData>> m_rows;
    int m_mode;
    Id m_activeId = kNoId;
    Id m_previousActiveId = kNoId;
    BoundPropertiesGrid* m_propertiesGrid = nullptr;
    IEntityChangeListener* m_changeListener = nullptr;
    IEntitySelectionListener* m_selectionListener = nullptr;
    QString m_rowColor = QStringLiteral("#242424");
    QString m_selectedRowColor = QStringLiteral("#b5b5b5");
    bool m_selectionHandlingSuppressed = false;
    bool m_dayTheme = false;
    // True while the list itself changes a name cell: only the user's typing
    // is reported as a rename, never a value the model pushed back.
    bool m_nameChangeFromModel = false;
    // The open name editor, if any.
    QPointer<QWidget> m_nameEditor;
    int m_batches = 0;
    // Where addEntity puts its row; -1 at the end.
    int m_insertRow = -1;
    // The rows found by id: every row but those leaving. A venue of
    // thousands of surfaces looks a row up for each one pasted, deleted,
    // selected, undone or redone.
    std::unordered_map<Id, EntitySelectionData*> m_rowById;
    // The table rows of the rows removed during the open batch, ascending.
    std::vector<int> m_leavingRows;
    bool m_hiddenForBatch = false;
    bool m_patchPending = false;
    // A paint found a row in view not yet placed.
    bool m_placementQueued = false;
};

} // namespace quanvel
