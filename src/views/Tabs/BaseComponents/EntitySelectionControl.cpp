/*
 * Lists entities as a six-column table in one of two modes (0 surfaces, 1 loudspeakers), with one
 * EntitySelectionData per row, and relays selections and property edits between the table, a
 * BoundPropertiesGrid and two listeners. m_rows keeps the rows in table order; each row stores its
 * own index, which renumberRows keeps up to date, and m_rowById maps ids to rows. Cell widgets are
 * made lazily, only for rows in view. A Batch defers placement, removal and the geometry nudge
 * until the outermost Batch ends. m_selectionHandlingSuppressed and m_nameChangeFromModel keep
 * changes the program makes from coming back as user actions.
 */
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/TidewellLogger.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/BoundPropertiesGrid.h"
#include "src/views/GridControl/BoundPropertyId.h"
#include "src/views/Tabs/BaseComponents/EntityNameTableWidgetItem.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionData.h"
#include "src/views/Tabs/BaseComponents/IEntityChangeListener.h"
#include "src/views/Tabs/BaseComponents/IEntitySelectionListener.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelection>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace quanvel {

namespace {
constexpr const char* kSource = "src/views/Tabs/BaseComponents/EntitySelectionControl";
// The columns are colour (surfaces) or filler, name, transparency or mute, visibility, lock, and a
// trailing filler.
constexpr int kColumnCount = 6;
constexpr int kRowHeight = 35;

// Column labels and widths of the two modes.
const QStringList& columnLabels(int mode)
{
    static const QStringList surfaces{QStringLiteral("Color"),      QStringLiteral("Name"),
                                      QStringLiteral("Transparency"), QStringLiteral("Visibility"),
                                      QStringLiteral("Lock"),       QStringLiteral("F")};
    static const QStringList loudspeakers{QStringLiteral("F1"),         QStringLiteral("Name"),
                                          QStringLiteral("Mute"),       QStringLiteral("Visibility"),
                                          QStringLiteral("Lock"),       QStringLiteral("F")};
    static const QStringList none;
    // Any mode other than 0 or 1 gets empty lists, so the constructor sets no labels and no
    // widths.
    return mode == 0 ? surfaces : mode == 1 ? loudspeakers : none;
}

const std::vector<int>& columnWidths(int mode)
{
    static const std::vector<int> surfaces{50, 295, 50, 50, 50, 10};
    // Loudspeaker mode narrows column 0 to 13 pixels and gives the name column 330.
    static const std::vector<int> loudspeakers{13, 330, 50, 50, 50, 10};
    static const std::vector<int> none;
    return mode == 0 ? surfaces : mode == 1 ? loudspeakers : none;
}

// The name cells' delegate: it tells the list of every editor it opens.
class NameCellDelegate : public QStyledItemDelegate
{
public:
    // The callback runs for every non-null editor this delegate creates; it is installed on the
    // name column only.
    NameCellDelegate(QObject* parent, std::function<void(QWidget*)> opened)
        : QStyledItemDelegate(parent), m_opened(std::move(opened))
    {
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor != nullptr)
            m_opened(editor);
        return editor;
    }

private:
    std::function<void(QWidget*)> m_opened;
};

// Plain messages are wrapped in a runtime_error so they reach the logger the same way thrown
// exceptions do.
void logError(const char* text, const char* function, int line)
{
    TidewellLogger::instance().logException(std::runtime_error(text), kSource, function, line);
}
} // namespace

EntitySelectionControl::EntitySelectionControl(int mode, const QString& objectNamePrefix, QWidget* parent)
    : QTableWidget(parent), m_mode(mode)
{
    CheckTextEmpty(objectNamePrefix);
    setObjectName(objectNamePrefix + QStringLiteral("EntitySelectionControl"));

    setColumnCount(kColumnCount);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    horizontalHeader()->setVisible(false);
    verticalHeader()->setVisible(false);
    // The 35-pixel rows are what rowAt measures against when rowsInView works out the visible
    // range.
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    // Fixed sections keep the widths set below whatever the table's width.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setShowGrid(false);
    setFocusPolicy(Qt::NoFocus);
    const QStringList& labels = columnLabels(mode);
    if (!labels.isEmpty())
        setHorizontalHeaderLabels(labels);
    const std::vector<int>& widths = columnWidths(mode);
    for (int column = 0; column < static_cast<int>(widths.size()); ++column)
        setColumnWidth(column, widths[static_cast<std::size_t>(column)]);

    // The delegate is parented to the table, so the callback's captured this outlives it.
    setItemDelegateForColumn(1, new NameCellDelegate(this, [this](QWidget* editor) { watchNameEditor(editor); }));

    connect(this, &QTableWidget::itemSelectionChanged, this, &EntitySelectionControl::handleItemSelectionChanged);
    // itemChanged fires on every setData, including the program's own; handleEntityNameChanged
    // drops those while m_nameChangeFromModel is set.
    connect(this, &QTableWidget::itemChanged, this, &EntitySelectionControl::handleEntityNameChanged);
}

// The rows go first: each deletes its own containers and items, which leave
// the table as they go, so the table destroys nothing a second time.
EntitySelectionControl::~EntitySelectionControl()
{
    // This drops the table's connections to itself before the rows are cleared, so item changes
    // during teardown reach neither handler.
    disconnect(this, nullptr, this, nullptr);
    // The application-wide filter is installed only while a name editor is being watched.
    if (m_nameEditor)
        qApp->removeEventFilter(this);
    m_rows.clear();
}

void EntitySelectionControl::addEntity(Id id, const QString& name, bool transparent, bool visible, bool locked,
                                       const QColor& color, bool muted)
{
    // At the end, or where a RowPlace puts it.
    const int index = m_insertRow >= 0 ? rowOfPlace(m_insertRow) : rowCount();
    try {
        // The row's stored index is not set here: renumberRows assigns it after the row joins
        // m_rows.
        auto row = std::make_shared<EntitySelectionData>(id, name, this, transparent, visible, locked, color, muted);
        CheckAlloc(row);

        {
            // setItem emits itemChanged; with the flag set, the new name is not reported as an
            // edit. The flag reverts at the end of this block.
            const QScopedValueRollback<bool> fromModel(m_nameChangeFromModel, true);
            insertRow(index);
            // In surface mode column 0 is left for the colour widget that placeRow adds; other
            // modes fill it with a plain item.
            if (m_mode != Surfaces)
                setItem(index, 0, row->makeFillerItem());
            setItem(index, 1, row->nameItem());
            setItem(index, 5, row->makeFillerItem());
        }
        emit entitiesSelected(1);

        // m_rows receives the row at the same index as the table row, and renumbering from there
        // shifts every later row's stored index by one.
        m_rows.insert(m_rows.begin() + index, row);
        renumberRows(index);
        m_rowById.emplace(id, row.get());
        // Leaving rows at or below the new row move down by one. For example, with leaving {2,5}
        // and an insert at 5, the list becomes {2,6}.
        for (auto leaving = std::lower_bound(m_leavingRows.begin(), m_leavingRows.end(), index);
             leaving != m_leavingRows.end(); ++leaving)
            ++*leaving;
        // Advancing the place keeps consecutive adds under one RowPlace in call order: with place
        // 2 they land at rows 2, 3 and 4.
        if (m_insertRow >= 0)
            ++m_insertRow;
        row->onThemeChanged(m_dayTheme ? UiTypes::Day : UiTypes::Night);
        // Outside a batch, a row inserted inside the visible range gets its widgets at once; the
        // others wait until they scroll or paint into view.
        if (m_batches == 0) {
            const auto [first, last] = rowsInView();
            if (index >= first && index <= last)
                placeRow(index);
        }
    } catch (const std::exception& e) {
        TidewellLogger::instance().logException(e, kSource, "addEntity", 149);
        // If the table row was inserted but the row never reached m_rows, that table row is
        // removed, so the table and m_rows keep equal counts.
        if (rowCount() > static_cast<int>(m_rows.size()))
            removeRow(index);
    } catch (...) {
        TidewellLogger::instance().logUnknownException(kSource, "addEntity", 153);
        if (rowCount() > static_cast<int>(m_rows.size()))
            removeRow(index);
    }
    // The geometry nudge runs whether or not the add succeeded.
    executeUglyPatch();
}

void EntitySelectionControl::removeEntity(Id id)
{
    // Removing a row can change the table's selection; those changes are not reported while this
    // guard lives.
    const QScopedValueRollback<bool> suppress(m_selectionHandlingSuppressed, true);
    const int index = rowOfEntity(id);
    if (index < 0)
        return;
    // Inside a batch the row stays in the table and in m_rows but leaves m_rowById, so lookups by
    // id stop finding it. m_leavingRows stays sorted for the binary searches below.
    if (m_batches > 0) {
        EntitySelectionData& row = *m_rows[static_cast<std::size_t>(index)];
        row.setLeaving();
        m_rowById.erase(row.id());
        m_leavingRows.insert(std::lower_bound(m_leavingRows.begin(), m_leavingRows.end(), index), index);
        m_patchPending = true;
        return;
    }
    // Outside a batch, removal is immediate, the rows below are renumbered, and rows that moved
    // into view get their widgets.
    removeRowRange(index, 1);
    renumberRows(index);
    placeRowsInView();
    executeUglyPatch();
}

// Callers must renumber the rows from first afterwards; this removes the range but leaves the
// indexes of later rows stale.
void EntitySelectionControl::removeRowRange(int first, int count)
{
    const QScopedValueRollback<bool> fromModel(m_nameChangeFromModel, true);
    // The items leave the table before their rows delete them: an item deleted
    // while in the table is looked for among all of the table's items.
    for (int row = first; row < first + count; ++row)
        for (int column = 0; column < columnCount(); ++column)
            takeItem(row, column);
    for (int row = first; row < first + count; ++row) {
        const EntitySelectionData* data = m_rows[static_cast<std::size_t>(row)].get();
        const auto found = m_rowById.find(data->id());
        // The id entry is erased only if it still points to this row: a leaving row's id may
        // already map to a newer row added under the same id.
        if (found != m_rowById.end() && found->second == data)
            m_rowById.erase(found);
    }
    m_rows.erase(m_rows.begin() + first, m_rows.begin() + first + count);
    // The table rows go only after their items were taken and the rows dropped from m_rows.
    model()->removeRows(first, count);
}

void EntitySelectionControl::removeLeavingRows()
{
    // An empty list returns early, which also keeps front() below from being read on an empty
    // vector.
    if (m_leavingRows.empty())
        return;
    const QScopedValueRollback<bool> suppress(m_selectionHandlingSuppressed, true);
    const auto leaving = [this](int row) { return m_rows[static_cast<std::size_t>(row)]->isLeaving(); };
    // From the bottom up, so that the rows above keep their places.
    for (int last = static_cast<int>(m_rows.size()) - 1; last >= 0; --last) {
        if (!leaving(last))
            continue;
        int first = last;
        while (first > 0 && leaving(first - 1))
            --first;
        removeRowRange(first, last - first + 1);
        // The scan resumes just above the range it removed, because the loop decrement follows.
        last = first;
    }
    // The smallest leaving index is the first row whose number changed.
    renumberRows(m_leavingRows.front());
    m_leavingRows.clear();
}

void EntitySelectionControl::removeAllEntities()
{
    const QScopedValueRollback<bool> suppress(m_selectionHandlingSuppressed, true);
    const QScopedValueRollback<bool> fromModel(m_nameChangeFromModel, true);
    // The items leave the table before their rows delete them: an item deleted
    // while in the table is looked for among all of the table's items. Each
    // row's containers leave the view's editors as they are deleted, so that
    // removing the rows then has no editor to look through.
    for (int row = 0; row < rowCount(); ++row)
        for (int column = 0; column < columnCount(); ++column)
            takeItem(row, column);
    m_rows.clear();
    m_rowById.clear();
    m_leavingRows.clear();
    // This runs after the items were taken and m_rows was cleared, so only empty table rows remain
    // to drop.
    setRowCount(0);
    executeUglyPatch();
}

// Inside a batch the nudge is only recorded, and the outermost Batch runs it once at its end.
void EntitySelectionControl::executeUglyPatch()
{
    if (m_batches > 0) {
        m_patchPending = true;
        return;
    }
    const QRect current = geometry();
    // Shrinking the width by one pixel and restoring it puts the table through its resize handling
    // twice, and resizeEvent places the rows then in view.
    setGeometry(current.adjusted(0, 0, -1, 0));
    setGeometry(current);
}

// RowPlace sets the place where addEntity inserts, counted without leaving rows, and restores the
// previous place when destroyed, so nested places unwind in order. A null list makes it do
// nothing.
EntitySelectionControl::RowPlace::RowPlace(EntitySelectionControl* list, int row)
    : m_list(list), m_previous(list ? list->m_insertRow : -1)
{
    if (m_list)
        m_list->m_insertRow = row;
}

EntitySelectionControl::RowPlace::~RowPlace()
{
    if (m_list)
        m_list->m_insertRow = m_previous;
}

// A visible table lays out every cell widget again for each row inserted and
// for each change of its geometry: hidden, it waits until it is shown.
EntitySelectionControl::Batch::Batch(EntitySelectionControl* list) : m_list(list)
{
    // The post-increment lets only the outermost batch, which finds the count at 0, hide the
    // table.
    if (!m_list || m_list->m_batches++ > 0)
        return;
    // It records whether it hid the table, so only a table that was visible is shown again.
    m_list->m_hiddenForBatch = m_list->isVisible();
    if (m_list->m_hiddenForBatch)
        m_list->hide();
}

EntitySelectionControl::Batch::~Batch()
{
    // Only the end of the outermost batch does the deferred work.
    if (!m_list || --m_list->m_batches > 0)
        return;
    // Leaving rows are removed before placement, so placeRowsInView sees the final row numbers.
    m_list->removeLeavingRows();
    m_list->placeRowsInView();
    // Placed while hidden: a cell widget that comes in shows first where a
    // new widget sits, inside the visible part of the table, and every such
    // widget is painted with a pass over all the others.
    if (m_list->m_hiddenForBatch)
        m_list->updateEditorGeometries();
    if (m_list->m_hiddenForBatch) {
        m_list->show();
        // Every cell widget shown asks for a repaint of its own on a later
        // turn, and the window then paints each of them with a pass over all
        // the others: the windows are repainted once instead.
        QCoreApplication::removePostedEvents(nullptr, QEvent::UpdateLater);
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                window->update();
    }
    // The flag is reset for the next batch even when the table was not hidden.
    m_list->m_hiddenForBatch = false;
    // However many nudges were requested during the batch, only this one runs.
    if (m_list->m_patchPending) {
        m_list->m_patchPending = false;
        m_list->executeUglyPatch();
    }
}

QString EntitySelectionControl::formatSelectionColor(const QString& color)
{
    // For example, "#575757" gives "QWidget{ background-color: #575757; }".
    return QStringLiteral("QWidget{ background-color: %1; }").arg(color);
}

void EntitySelectionControl::styleRow(EntitySelectionData& row, bool selected)
{
    // A row without controls only remembers the state; paintEvent applies it once the row is
    // placed and in view.
    if (!row.hasControls()) {
        row.setPendingStyle(selected);
        return;
    }
    row.clearPendingStyle();
    row.setStyle(formatSelectionColor(selected ? m_selectedRowColor : m_rowColor), selected);
}

void EntitySelectionControl::styleRowAt(int index, bool selected, int firstInView, int lastInView)
{
    EntitySelectionData& row = *m_rows[static_cast<std::size_t>(index)];
    // Rows out of view keep the state as pending, which avoids polishing widgets nobody sees.
    if (index >= firstInView && index <= lastInView)
        styleRow(row, selected);
    else
        row.setPendingStyle(selected);
}

std::pair<int, int> EntitySelectionControl::rowsInView() const
{
    // The smaller count guards the moments when the table and m_rows differ by a row during an
    // insert or a removal.
    const int count = std::min(rowCount(), static_cast<int>(m_rows.size()));
    // {0,-1} is the empty range: every loop from first to last then runs zero times.
    if (count == 0)
        return {0, -1};
    // None at the top: the view is scrolled past rows just removed, and its
    // next layout scrolls it back (and places what it then shows).
    const int first = rowAt(0);
    if (first < 0)
        return {0, -1};
    // The bottom pixel row gives the last visible row. For example, with 10 rows of 35 pixels (350
    // in all) in a 500-pixel viewport, rowAt(499) is -1, so last becomes 9.
    int last = rowAt(std::max(0, viewport()->height() - 1));
    if (last < 0 || last >= count)
        last = count - 1;
    return {first, last};
}

void EntitySelectionControl::placeRow(int index)
{
    EntitySelectionData& row = *m_rows[static_cast<std::size_t>(index)];
    // A row is placed once; its cell widgets then stay with the table.
    if (row.isPlaced())
        return;
    try {
        row.makeControls();
    } catch (const std::exception& e) {
        TidewellLogger::instance().logException(e, kSource, "placeRow", __LINE__);
        // On failure the row stays unplaced, so a later scroll, resize or paint tries again.
        return;
    }
    row.setPlaced();
    // Mode decides which containers reach cells: colour in 0 and transparency in 2 for surfaces,
    // mute in 2 for loudspeakers, and visibility and lock in 3 and 4 for both.
    const bool surfaces = m_mode == Surfaces;
    row.transparencyContainer()->setToolTip(surfaces ? tr("Toggle surface transparency")
                                                     : tr("Toggle loudspeaker transparency"));
    row.visibilityContainer()->setToolTip(surfaces ? tr("Show/hide surface") : tr("Show/hide loudspeaker"));
    row.lockContainer()->setToolTip(surfaces ? tr("Lock/unlock surface") : tr("Lock/unlock loudspeaker"));
    row.muteContainer()->setToolTip(tr("Mute/unmute loudspeaker"));
    row.colorContainer()->setToolTip(tr("Set surface color"));
    // The table parents the containers it shows; the others stay the row's.
    if (surfaces) {
        setCellWidget(index, 0, row.colorContainer());
        setCellWidget(index, 2, row.transparencyContainer());
    } else {
        setCellWidget(index, 2, row.muteContainer());
    }
    setCellWidget(index, 3, row.visibilityContainer());
    setCellWidget(index, 4, row.lockContainer());
}

void EntitySelectionControl::placeRowsInView()
{
    // Inside a batch, placement waits for the outermost Batch to end.
    if (m_batches > 0)
        return;
    const auto [first, last] = rowsInView();
    for (int index = first; index <= last; ++index)
        placeRow(index);
}

// A paint first gives the rows it is to show the look they are waiting for.
// Rows can also come into view in ways no other hook sees (a change of row
// height): they are placed on the next turn rather than in the middle of a
// paint.
void EntitySelectionControl::paintEvent(QPaintEvent* event)
{
    const auto [first, last] = rowsInView();
    bool unplaced = false;
    for (int index = first; index <= last; ++index) {
        EntitySelectionData& row = *m_rows[static_cast<std::size_t>(index)];
        if (row.hasPendingStyle())
            styleRow(row, row.pendingSelected());
        unplaced = unplaced || !row.isPlaced();
    }
    // Only one placement is queued at a time. The timer is tied to this, so Qt drops it if the
    // control is destroyed first.
    if (unplaced && !m_placementQueued && m_batches == 0) {
        m_placementQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_placementQueued = false;
            placeRowsInView();
        });
    }
    // The base paint runs after pending styles were applied, so the rows show their final look in
    // this same paint.
    QTableWidget::paintEvent(event);
}

void EntitySelectionControl::scrollContentsBy(int dx, int dy)
{
    QTableWidget::scrollContentsBy(dx, dy);
    // Scrolling, resizing and showing can each bring rows into view that have no widgets yet.
    placeRowsInView();
}

void EntitySelectionControl::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    placeRowsInView();
}

void EntitySelectionControl::showEvent(QShowEvent* event)
{
    QTableWidget::showEvent(event);
    placeRowsInView();
}

void EntitySelectionControl::styleAllRowsUnselected()
{
    // An empty set marks every row as unselected.
    styleRows({});
}

// Each row once, in the state it ends in: a row styled unselected and then
// selected again polishes every container twice.
void EntitySelectionControl::styleRows(const std::unordered_set<const EntitySelectionData*>& selected)
{
    // Every row is visited, not just the visible ones, so rows outside the view also get their
    // pending state updated.
    const auto [first, last] = rowsInView();
    for (int index = 0; index < static_cast<int>(m_rows.size()); ++index)
        styleRowAt(index, selected.count(m_rows[static_cast<std::size_t>(index)].get()) != 0, first, last);
}

void EntitySelectionControl::lockRow(EntitySelectionData& row, bool locked)
{
    // Changes to the row's items while its lock is set are not reported as name edits.
    const QScopedValueRollback<bool> fromModel(m_nameChangeFromModel, true);
    row.setLocked(locked);
}

void EntitySelectionControl::enablePanelFor(bool locked)
{
    if (m_propertiesGrid)
        m_propertiesGrid->setPropertiesEnabled(!locked, false);
}

void EntitySelectionControl::handleItemSelectionChanged()
{
    // Nothing happens without a listener or while the program itself is changing the selection.
    if (!m_selectionListener || m_selectionHandlingSuppressed)
        return;
    if (m_propertiesGrid)
        m_propertiesGrid->clearPropertyFocus();

    // selectedIndexes returns every selected cell, so counting one column gives each selected row
    // once: column 1 for surfaces, column 0 otherwise.
    const int keyColumn = m_mode == Surfaces ? 1 : 0;
    QList<Id> ids;
    std::unordered_set<const EntitySelectionData*> selected;
    const QModelIndexList indexes = selectedIndexes();
    for (const QModelIndex& index : indexes) {
        if (index.column() != keyColumn)
            continue;
        const int row = index.row();
        if (row < 0 || row >= static_cast<int>(m_rows.size()))
            continue;
        selected.insert(m_rows[static_cast<std::size_t>(row)].get());
        ids.append(m_rows[static_cast<std::size_t>(row)]->id());
    }
    styleRows(selected);
    setSelectedEntity(ids);
    // The listener receives the ids in the order the selected cells were returned.
    m_selectionListener->onEntitiesSelected(std::vector<Id>(ids.begin(), ids.end()));
}

void EntitySelectionControl::setSelectedEntity(const QList<Id>& idList)
{
    // The previous id lets property events that arrive right after a deselection still reach the
    // entity they were meant for.
    m_previousActiveId = m_activeId;
    // Only a single selection makes an entity active; none or several set kNoId.
    m_activeId = idList.size() == 1 ? idList.front() : kNoId;
    if (m_propertiesGrid) {
        if (idList.size() == 1) {
            EntitySelectionData* row = rowData(idList.front());
            if (row)
                enablePanelFor(row->isLocked());
            else
                logError("Active index not found in model", "setSelectedEntity", 268);
        } else {
            m_propertiesGrid->setPropertiesEnabled(false, true);
        }
    }
    emit entitiesSelected(idList.size());
}

void EntitySelectionControl::setSelectedEntities(const QList<Id>& ids)
{
    // Unlike a scoped rollback, this flag stays set past the return; the timer at the end clears
    // it.
    m_selectionHandlingSuppressed = true;
    unselectAll();
    // One selection of every row: selecting the rows one by one reads the
    // whole selection again for each.
    std::unordered_set<const EntitySelectionData*> selected;
    std::vector<int> indexes;
    int last = -1;
    for (Id id : ids) {
        const int index = rowOfEntity(id);
        // Unknown ids are logged and skipped; the others are still selected.
        if (index < 0) {
            logError("Index not found in entity model", "setSelectedEntities", 232);
            continue;
        }
        indexes.push_back(index);
        selected.insert(m_rows[static_cast<std::size_t>(index)].get());
        // The last id found, in the caller's order, becomes the current index.
        last = index;
    }
    // A range per run of adjacent rows: the table keeps two persistent
    // indexes per range and updates all of them for every row inserted.
    std::sort(indexes.begin(), indexes.end());
    QItemSelection rows;
    // After sorting, runs merge and duplicates fold in. For example, {2,3,4,7,7,9} gives the
    // ranges 2–4, 7–7 and 9–9, each spanning every column.
    for (std::size_t first = 0; first < indexes.size();) {
        std::size_t end = first + 1;
        while (end < indexes.size() && indexes[end] <= indexes[end - 1] + 1)
            ++end;
        rows.select(model()->index(indexes[first], 0), model()->index(indexes[end - 1], columnCount() - 1));
        first = end;
    }
    styleRows(selected);
    if (last >= 0 && selectionModel()) {
        // NoUpdate moves the current index without touching the selection, before the ranges are
        // selected.
        selectionModel()->setCurrentIndex(model()->index(last, 0), QItemSelectionModel::NoUpdate);
        selectionModel()->select(rows, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    setSelectedEntity(ids);
    // The table reports these selection changes before the event loop runs
    // again; they are the model's own and must not come back to it.
    QTimer::singleShot(0, this, [this] { m_selectionHandlingSuppressed = false; });
}

void EntitySelectionControl::clearSelectedEntities()
{
    clearSelection();
    styleAllRowsUnselected();
    clearFocus();
    // The active entity is cleared, and its panel update sent, only when one was active.
    if (m_activeId != kNoId)
        setSelectedEntity({});
}

void EntitySelectionControl::unselectAll()
{
    clearSelection();
    clearFocus();
    // The table reports nothing while its handling is suppressed: the panel
    // and the tab must not go on showing an entity that is no longer selected.
    if (m_activeId != kNoId)
        setSelectedEntity({});
}

bool EntitySelectionControl::updatePropertyValue(Id id, const QString& propertyName, const QVariant& value)
{
    // Without a grid the call does nothing and reports success.
    if (!m_propertiesGrid)
        return true;
    const int propertyId = boundPropertyIdFromName(propertyName);
    EntitySelectionData* row = rowData(id);
    if (!row) {
        logError("Entity not found for update", "updatePropertyValue", 317);
        // An unknown id, which includes one whose row is leaving, returns false.
        return false;
    }
    // Properties shown in the row's own cells go to the row; any other property reaches the grid
    // only for the active entity.
    switch (propertyId) {
    case BoundProperty::Entity_Name: { // Entity_Name
        // Shown whole, as a row's first name: the typing limit is for typing,
        // and a value pushed by the model never comes back as an edit.
        const QScopedValueRollback<bool> fromModel(m_nameChangeFromModel, true);
        row->nameItem()->setData(Qt::DisplayRole, value.toString());
        return true;
    }
    case BoundProperty::Entity_Color: { // Entity_Color
        // The colour may come as a QColor or as a colour name string such as "#ff0000".
        const QColor color = value.userType() == QMetaType::QColor ? value.value<QColor>() : QColor(value.toString());
        row->setColor(color);
        return true;
    }
    case BoundProperty::Entity_Transparency: row->setTransparent(value.toBool()); return true;
    case BoundProperty::Entity_Visibility: row->setVisible(value.toBool()); return true;
    case BoundProperty::Entity_Mute: row->setMuted(value.toBool()); return true;
    case BoundProperty::Entity_Lock: { // Entity_Lock
        const bool locked = value.toBool();
        // Only a real change is applied, and the panel follows it only when this is the active
        // entity.
        if (locked != row->isLocked()) {
            lockRow(*row, locked);
            if (id == m_activeId)
                enablePanelFor(locked);
        }
        return true;
    }
    default:
        return id == m_activeId ? updatePropertyValue(propertyName, value) : true;
    }
}

bool EntitySelectionControl::updatePropertyValue(const QString& propertyName, const QVariant& value)
{
    if (!m_propertiesGrid)
        return true;
    // A property the grid does not have is logged and reported as false.
    if (!m_propertiesGrid->property(propertyName)) {
        TidewellLogger::instance().logException(
            std::runtime_error(QStringLiteral("Adapter requesting an update to a property (%1) that does not exist")
                                   .arg(propertyName)
                                   .toStdString()),
            kSource, "updatePropertyValue", 366);
        return false;
    }
    m_propertiesGrid->updateBoundPropertyValue(propertyName, value);
    return true;
}

BindableProperty* EntitySelectionControl::getBoundProperty(const QString& propertyName) const
{
    return m_propertiesGrid ? m_propertiesGrid->property(propertyName) : nullptr;
}

int EntitySelectionControl::rowOfEntity(Id id) const
{
    const auto found = m_rowById.find(id);
    // The row's stored index is returned; leaving rows are not in the map, so they give -1.
    return found == m_rowById.end() ? -1 : found->second->rowIndex();
}

int EntitySelectionControl::placeOfEntity(Id id) const
{
    const int row = rowOfEntity(id);
    if (row < 0)
        return -1;
    // Leaving rows above the row are not counted. For example, with leaving {1,4}, row 6 is place
    // 4.
    const auto leavingAbove = std::lower_bound(m_leavingRows.begin(), m_leavingRows.end(), row) - m_leavingRows.begin();
    return row - static_cast<int>(leavingAbove);
}

// rowOfPlace is the inverse of placeOfEntity: it skips leaving rows, and past the end it returns
// rowCount(), which appends. For example, with leaving {1,4}, place 4 goes to 5 after leaving row
// 1 and to 6 after leaving row 4, so row 6.
int EntitySelectionControl::rowOfPlace(int place) const
{
    int row = place;
    for (const int leaving : m_leavingRows) {
        if (leaving > row)
            break;
        ++row;
    }
    return row < static_cast<int>(m_rows.size()) ? row : rowCount();
}

void EntitySelectionControl::renumberRows(int first)
{
    // A negative start is treated as 0.
    for (std::size_t i = static_cast<std::size_t>(std::max(first, 0)); i < m_rows.size(); ++i)
        m_rows[i]->setRowIndex(static_cast<int>(i));
}

EntitySelectionData* EntitySelectionControl::rowData(Id id) const
{
    const auto found = m_rowById.find(id);
    return found == m_rowById.end() ? nullptr : found->second;
}

void EntitySelectionControl::setPropertiesGrid(BoundPropertiesGrid* grid)
{
    m_propertiesGrid = grid;
    // The grid reports property value and focus events back to this control.
    if (grid)
        grid->setEventListener(this);
}

void EntitySelectionControl::setEntityChangeListener(IEntityChangeListener* listener)
{
    m_changeListener = listener;
}

void EntitySelectionControl::setEntitySelectionListener(IEntitySelectionListener* listener)
{
    m_selectionListener = listener;
}

void EntitySelectionControl::onBoundPropertyChanged(BoundPropertyEvent eventType, const QString& name,
                                                    const QVariant& value)
{
    switch (eventType) {
    case ValueChanged: {
        // Doubles, colours and bools keep their kinds; every other type is passed as Text.
        PropertyValueKind kind = Text;
        const int type = value.userType();
        if (type == QMetaType::Double)
            kind = Double;
        else if (type == QMetaType::QColor)
            kind = Color;
        else if (type == QMetaType::Bool)
            kind = Bool;
        onPropertyValueChanged(name, kind, value);
        break;
    }
    case FocusGained:
    // Focus gained and focus lost share one path, distinguished by the flag.
    case FocusLost: onPropertyFocusChanged(name, eventType == FocusGained); break;
    default: break;
    }
}

void EntitySelectionControl::onPropertyValueChanged(const QString& key, PropertyValueKind& kind, const QVariant& value)
{
    if (!m_changeListener)
        return;
    // A key "id;name", such as "42;Entity_Lock", comes from a row's own control; a bare name comes
    // from the panel.
    const QStringList parts = key.split(QLatin1Char(';'));
    if (parts.size() == 2) {
        const Id id = parts[0].toULongLong();
        const QString& name = parts[1];
        // The row's lock follows the change, and the panel is enabled or disabled only if this row
        // is the active entity.
        if (name == QLatin1String("Entity_Lock")) {
            const bool locked = value.toBool();
            if (EntitySelectionData* row = rowData(id))
                lockRow(*row, locked);
            if (m_propertiesGrid && id == m_activeId && rowData(id))
                enablePanelFor(locked);
        }
        m_changeListener->onEntityValueChanged(id, name, kind, value);
        return;
    }
    // Panel edits go to the active entity or, once the selection has cleared, to the previous one.
    const Id entity = m_activeId != kNoId ? m_activeId : m_previousActiveId;
    if (entity == kNoId)
        return;
    m_changeListener->onEntityValueChanged(entity, key, kind, value);
    if (key == QLatin1String("Entity_Name")) {
        EntitySelectionData* row = rowData(entity);
        if (!row) {
            logError("Unable to find id for name change", "operator ()", 421);
            return;
        }
        const QScopedValueRollback<bool> fromModel(m_nameChangeFromModel, true);
        // Written through the edit role, a name from the panel gets the typing limit and blank
        // check; the flag stops the itemChanged it causes from coming back here.
        row->nameItem()->setData(Qt::EditRole, value);
    }
}

void EntitySelectionControl::onPropertyFocusChanged(const QString& propertyName, bool hasFocus)
{
    if (!m_changeListener)
        return;
    const Id entity = m_activeId != kNoId ? m_activeId : m_previousActiveId;
    if (entity == kNoId)
        return;
    m_changeListener->onEntityPropertyFocus(entity, propertyName, hasFocus);
}

void EntitySelectionControl::handleEntityNameChanged(QTableWidgetItem* item)
{
    if (!item || m_nameChangeFromModel)
        return;
    // A linear search finds the row that owns the changed item; the name then takes the same
    // "id;name" path as the row controls.
    for (const auto& row : m_rows) {
        if (row->nameItem() != item)
            continue;
        onBoundPropertyChanged(ValueChanged, EntitySelectionData::rowKey(row->id(), QStringLiteral("Entity_Name")),
                               item->text());
        return;
    }
}

void EntitySelectionControl::watchNameEditor(QWidget* editor)
{
    if (m_nameEditor == editor)
        return;
    // The filter is installed once, on the first editor; replacing the watched editor keeps it.
    if (!m_nameEditor)
        qApp->installEventFilter(this);
    m_nameEditor = editor;
}

void EntitySelectionControl::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Only closing the watched editor removes the filter; other editors pass straight to the base
    // class.
    if (editor == m_nameEditor) {
        qApp->removeEventFilter(this);
        m_nameEditor.clear();
    }
    QTableWidget::closeEditor(editor, hint);
}

bool EntitySelectionControl::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) && watched->isWidgetType() &&
        m_nameEditor) {
        auto* target = static_cast<QWidget*>(watched);
        // A press or double click on any widget outside the editor commits the typed name and
        // closes the editor. The editor is copied first because closeEditor clears m_nameEditor.
        if (target != m_nameEditor && !m_nameEditor->isAncestorOf(target)) {
            QWidget* editor = m_nameEditor;
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
    // The event still goes on to its target, so the click that ended the edit also takes effect.
    return QTableWidget::eventFilter(watched, event);
}

void EntitySelectionControl::onThemeChanged(const UiTypes::UiTheme& theme)
{
    m_dayTheme = theme == UiTypes::Day;
    // These are the unselected and selected row backgrounds that styleRow passes to
    // formatSelectionColor.
    m_rowColor = m_dayTheme ? QStringLiteral("#F8F8F8") : QStringLiteral("#141414");
    m_selectedRowColor = m_dayTheme ? QStringLiteral("#575757") : QStringLiteral("#cccccc");
    for (const auto& row : m_rows)
        row->onThemeChanged(theme);
    clearSelection();
    styleAllRowsUnselected();
    clearFocus();
    // The active entity is cleared directly, with no panel update and no entitiesSelected signal;
    // the previous id stays as it was.
    m_activeId = kNoId;
}

} // namespace quanvel
