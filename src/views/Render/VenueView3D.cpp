/*
 * Keeps the view's draw list and its index, decides when a repaint is owed, and turns Qt mouse and
 * wheel events into MouseEvent records. m_entries maps each entity pointer to its indices in
 * m_entities. Removals leave null holes that compactEntities closes before the list is searched,
 * rendered or returned. Changes reach checkRepaint through the timer started in initializeGL or
 * through the queued call of askForRepaintCheck; checkRepaint updates projection, camera and grid
 * labels and calls update, and paintGL hands the compacted list to the Renderer. GL objects are
 * freed through releaseContext, from the context's aboutToBeDestroyed signal or the destructor.
 */
#include "src/views/Render/VenueView3D.h"

#include "src/Utility/ApiChecker.h"
#include "src/views/Render/FramePacer.h"
#include "src/views/Render/GridEntity.h"
#include "src/views/Render/Renderer.h"
#include "src/views/Render/SelectionBoxEntity.h"

#include <QMouseEvent>
#include <QOpenGLContext>
#include <QWheelEvent>

#include <algorithm>
#include <utility>
#include <vector>

namespace quanvel::view {

namespace {

// Packs Shift, Control and Alt into MouseEvent's modifier bits; any other modifier is dropped.
int modifierBits(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 4 : 0)
        | (modifiers & Qt::AltModifier ? 8 : 0);
}

} // namespace

VenueView3D::VenueView3D(QWidget* parent)
    : QOpenGLWidget(parent, Qt::WindowFlags())
    , m_renderer(std::make_unique<Renderer>(this))
    , m_repaintTimer(std::make_unique<QTimer>())
{
    // Registering the type lets MouseEvent values pass through queued signal connections, and
    // mouse tracking delivers moves with no button held.
    qRegisterMetaType<MouseEvent>();
    setMouseTracking(true);
    m_repaintTimer->setInterval(kRepaintIntervalMs);
    connect(m_repaintTimer.get(), &QTimer::timeout, this, &VenueView3D::checkRepaint);
    // m_frameTime runs from paintGL to the swap. It is reported once and then invalidated, so a
    // swap that no paintGL started reports nothing.
    connect(this, &QOpenGLWidget::frameSwapped, this, [this] {
        if (m_frameTime.isValid()) {
            FramePacer::instance().frameDrawn(uniqueId(), m_frameTime.nsecsElapsed());
            m_frameTime.invalidate();
        }
    });
    setBackgroundColor(QColor(20, 20, 20));

    // The selection box and grid enter the draw list first, so they come before every entity added
    // later.
    m_selectionBox = std::make_shared<SelectionBoxEntity>("Selection box");
    CheckAlloc(m_selectionBox);
    appendEntity(m_selectionBox);
    watchEntity(m_selectionBox);

    m_grid = std::make_shared<GridEntity>("Background grid", QStringLiteral("\"Montserrat\""), 9, 6);
    m_grid->setLabels(m_horizontalAxisLabel, m_verticalAxisLabel, m_title);
    m_grid->setColors(QColor(140, 140, 140), QColor(140, 140, 140), QColor(20, 20, 20));
    m_grid->setGridMode(m_metricGrid);
    appendEntity(m_grid);
    watchEntity(m_grid);
}

VenueView3D::~VenueView3D()
{
    // The context outlives this part of the object: free our objects while it
    // can still be made current, and hear no more of it.
    disconnect(m_contextGoing);
    FramePacer::instance().forget(uniqueId());
    // Freeing needs the context current; without a context nothing was made in one.
    if (context() != nullptr) {
        makeCurrent();
        releaseContext();
        doneCurrent();
    }
    // Members are dropped only after the renderer has freed what it made for them.
    m_selectionBox.reset();
    m_repaintTimer.reset();
    m_renderer.reset();
    m_grid.reset();
    m_entities.clear();
}

void VenueView3D::releaseContext()
{
    // Compacting first hands the renderer a list with no null holes.
    compactEntities();
    if (m_renderer)
        m_renderer->ReleaseContext(m_entities);
}

void VenueView3D::setBackgroundColor(const QColor& colour)
{
    // An unchanged colour leaves the view clean. A new one only marks it dirty, and the next timer
    // check picks that up.
    if (colour == m_backgroundColor)
        return;
    m_backgroundColor = colour;
    m_renderer->SetClearColor(colour);
    m_dirty = true;
}

void VenueView3D::setGridLabels(const std::string& horizontalAxis, const std::string& verticalAxis,
                                const std::string& title)
{
    // The labels are stored as well as passed to the grid, so the getters report what was last
    // set.
    m_horizontalAxisLabel = horizontalAxis;
    m_verticalAxisLabel = verticalAxis;
    m_title = title;
    m_grid->setLabels(horizontalAxis, verticalAxis, title);
}

void VenueView3D::setGridMode(bool metric)
{
    m_metricGrid = metric;
    m_grid->setGridMode(metric);
}

void VenueView3D::addEntity(const EntityPtr& entity)
{
    // A null entity is ignored. Adding one that is already listed adds a second entry, and
    // m_entries then holds both indices.
    if (!entity)
        return;
    appendEntity(entity);
    watchEntity(entity);
    m_scanEntities = true;
    m_dirty = true;
    askForRepaintCheck();
}

void VenueView3D::insertEntityBefore(const EntityPtr& entity, const EntityPtr& before)
{
    if (!entity || !before)
        return;
    // Compacting first makes the found iterator a real list position. The insert shifts every
    // later index, which is why the whole index is rebuilt. An anchor that is not listed leaves
    // everything unchanged.
    compactEntities();
    const auto it = std::find_if(m_entities.begin(), m_entities.end(), [&](const EntityPtr& e) {
        return e && e->uniqueId() == before->uniqueId();
    });
    if (it == m_entities.end())
        return;
    m_entities.insert(it, entity);
    reindexEntities();
    watchEntity(entity);
    m_scanEntities = true;
    askForRepaintCheck();
}

void VenueView3D::removeEntity(const EntityPtr& entity)
{
    // Null or unlisted entities are ignored. The indices are moved out before the map entry is
    // erased, and their slots become null holes, so the list is not shifted on each removal.
    const auto entries = entity ? m_entries.find(entity.get()) : m_entries.end();
    if (entries == m_entries.end())
        return;
    const std::vector<std::size_t> indices = std::move(entries->second);
    m_entries.erase(entries);
    m_hasHoles = true;
    for (std::size_t index : indices)
        m_entities[index].reset();
    // Every place the entity held is now empty, so its signal is disconnected; a later addEntity
    // connects it again.
    disconnect(entity.get(), &Entity::dirtyChanged, this, &VenueView3D::entityDirtyChanged);
    m_dirty = true;
    askForRepaintCheck();
}

void VenueView3D::orderEntities(const std::function<std::int64_t(const Entity&)>& rank)
{
    // Example: a list A, B, C, D ranked 2, −1, 0, 1 gives places 0, 2 and 3 and the sorted order
    // C, D, A, so the list becomes C, B, D, A. An order that is already sorted changes nothing and
    // asks for no repaint.
    compactEntities();
    std::vector<std::size_t> places;
    std::vector<std::pair<std::int64_t, EntityPtr>> ranked;
    for (std::size_t i = 0; i < m_entities.size(); ++i) {
        const std::int64_t r = rank(*m_entities[i]);
        if (r < 0)
            continue;
        places.push_back(i);
        ranked.emplace_back(r, m_entities[i]);
    }
    const auto byRank = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (std::is_sorted(ranked.begin(), ranked.end(), byRank))
        return;
    std::stable_sort(ranked.begin(), ranked.end(), byRank);
    for (std::size_t k = 0; k < places.size(); ++k)
        m_entities[places[k]] = std::move(ranked[k].second);
    reindexEntities();
    m_dirty = true;
    askForRepaintCheck();
}

bool VenueView3D::containsEntity(const EntityPtr& entity) const
{
    // A removed entity leaves m_entries at once, so the answer holds even before compaction.
    return entity && m_entries.count(entity.get()) != 0;
}

std::vector<EntityPtr> VenueView3D::entities() const
{
    // Compacts first so callers never see null holes, and returns the list by value.
    compactEntities();
    return m_entities;
}

void VenueView3D::appendEntity(const EntityPtr& entity)
{
    m_entities.push_back(entity);
    m_entries[entity.get()].push_back(m_entities.size() - 1);
}

void VenueView3D::compactEntities() const
{
    // This is const so that readers can close holes; std::remove keeps the surviving entities in
    // order.
    if (!m_hasHoles)
        return;
    m_entities.erase(std::remove(m_entities.begin(), m_entities.end(), nullptr), m_entities.end());
    m_hasHoles = false;
    reindexEntities();
}

void VenueView3D::reindexEntities() const
{
    m_entries.clear();
    for (std::size_t index = 0; index < m_entities.size(); ++index)
        m_entries[m_entities[index].get()].push_back(index);
}

void VenueView3D::watchEntity(const EntityPtr& entity)
{
    // UniqueConnection keeps a single connection per entity, even when it is listed twice or added
    // again.
    connect(entity.get(), &Entity::dirtyChanged, this, &VenueView3D::entityDirtyChanged, Qt::UniqueConnection);
}

void VenueView3D::entityDirtyChanged(bool dirty)
{
    // Only a change to dirty asks for a check; becoming clean needs no frame.
    if (dirty)
        askForRepaintCheck();
}

void VenueView3D::askForRepaintCheck()
{
    // m_checkAsked merges several asks made before the queued call runs into one. A hidden view,
    // or one whose timer is not running, asks for nothing.
    if (m_checkAsked || !isVisible() || !m_repaintTimer || !m_repaintTimer->isActive())
        return;
    if (m_sinceRepaint.isValid() && m_sinceRepaint.elapsed() < kRepaintIntervalMs)
        return;
    m_checkAsked = true;
    // Because the call is queued, the check runs only after the change in progress has finished.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_checkAsked = false;
            checkRepaint();
        },
        Qt::QueuedConnection);
}

void VenueView3D::initializeGL()
{
    QOpenGLContext* glContext = context();
    // A direct connection runs the release while the context still exists. The destructor
    // disconnects it before tearing down.
    m_contextGoing = connect(glContext, &QOpenGLContext::aboutToBeDestroyed, this, [this] {
        makeCurrent();
        releaseContext();
        doneCurrent();
    }, Qt::DirectConnection);
    initializeOpenGLFunctions();
    m_renderer->Initialize();
    // The timer starts once GL is initialised; showEvent starts it again only when the context is
    // valid.
    if (!m_repaintTimer->isActive())
        m_repaintTimer->start(kRepaintIntervalMs);
}

void VenueView3D::resizeGL(int w, int h)
{
    m_viewport.SetWindowSize(w, h);
}

void VenueView3D::paintGL()
{
    // Starts the frame's timing, which the frameSwapped handler reports. The requested frame is
    // now being drawn, so checkRepaint may request another.
    m_frameTime.start();
    m_repaintPending = false;
    compactEntities();
    m_renderer->Render(m_entities);
    m_scanEntities = true;
}

void VenueView3D::checkRepaint()
{
    // A hidden view paints nothing: what changed stays marked until it is shown.
    if (!isVisible())
        return;
    compactEntities();
    Camera& camera = m_viewport.camera();
    // A venue of thousands of entities at rest is not walked fifty times a second.
    bool entityOwed = false;
    const std::uint64_t undrawn = Entity::undrawnCount();
    // Entities are walked only after a frame, after an addition, or when Entity::undrawnCount has
    // changed. The flags are cleared only when no entity is owed, so an owed entity is looked for
    // again at the next check.
    if (m_scanEntities || undrawn != m_undrawnSeen) {
        entityOwed = std::any_of(m_entities.begin(), m_entities.end(),
                                 [this](const EntityPtr& e) { return e && !e->IsDrawnBy(uniqueId()); });
        if (!entityOwed) {
            m_scanEntities = false;
            m_undrawnSeen = undrawn;
        }
    }
    const bool due = m_dirty || m_viewport.isDirty() || camera.isDirty() || m_grid->isDirty() || entityOwed;
    // When nothing is owed, the pacer forgets this view and no frame is requested.
    if (!due) {
        FramePacer::instance().forget(uniqueId());
        return;
    }
    // Slow frames are paced: what changes meanwhile is drawn by the next frame.
    if (!m_repaintPending &&
        !FramePacer::instance().mayAskForFrame(uniqueId(), qint64(kRepaintIntervalMs) * 1'000'000))
        return;
    // Changes made from here on (the grid's labels) are drawn by this repaint.
    m_sinceRepaint.start();
    // This is reached only when a frame is already pending or the pacer allows one; 20 ms is
    // passed as 20 × 1,000,000 = 20,000,000 ns. A refused check leaves m_dirty and the other flags
    // set for the next tick.
    m_dirty = false;
    // Both flags are read before they are cleared, so the grid's labels are laid out again when
    // either changed.
    const bool viewportDirty = m_viewport.isDirty(), cameraDirty = camera.isDirty();
    if (viewportDirty) {
        m_viewport.UpdateProjection();
        m_viewport.setDirty(false);
    }
    if (camera.isDirty()) {
        camera.UpdateMatrix();
        camera.setDirty(false);
    }
    if (viewportDirty || cameraDirty)
        m_grid->UpdateLabels(m_viewport);
    else if (m_grid->isDirty())
        m_grid->UpdateLabels(m_viewport);
    // A frame asked for and not yet drawn will draw the list as it is then.
    if (m_repaintPending)
        return;
    // m_repaintPending blocks further update calls until paintGL clears it, and the counter counts
    // only these requests made by the view.
    m_repaintPending = true;
    ++m_repaintsRequested;
    update();
}

void VenueView3D::showEvent(QShowEvent* event)
{
    QOpenGLWidget::showEvent(event);
    // isValid is false before the context is made; in that case initializeGL starts the timer.
    if (isValid() && !m_repaintTimer->isActive())
        m_repaintTimer->start(kRepaintIntervalMs);
    // Whatever changed while the view was hidden is drawn now.
    askForRepaintCheck();
}

void VenueView3D::hideEvent(QHideEvent* event)
{
    // A hidden view never paints: its timer would lay the grid out again for
    // frames that never come, and a frame asked for is not coming either.
    m_repaintTimer->stop();
    m_repaintPending = false;
    FramePacer::instance().forget(uniqueId());
    QOpenGLWidget::hideEvent(event);
}

void VenueView3D::emitMouse(QMouseEvent* event, int type)
{
    // Null events are ignored. The type code records which Qt handler sent the event.
    if (event == nullptr)
        return;
    MouseEvent me;
    me.type = type;
    me.modifiers = modifierBits(event->modifiers());
    me.pos = event->localPos();
    me.globalPos = event->screenPos();
    me.windowPos = event->windowPos();
    me.buttons = int(event->buttons());
    me.button = int(event->button());
    me.timestamp = int(event->timestamp());
    emit mouseEvent(me);
}

void VenueView3D::mousePressEvent(QMouseEvent* event)
{
    emitMouse(event, 2);
}

void VenueView3D::mouseReleaseEvent(QMouseEvent* event)
{
    emitMouse(event, 3);
}

void VenueView3D::mouseDoubleClickEvent(QMouseEvent* event)
{
    emitMouse(event, 4);
}

void VenueView3D::mouseMoveEvent(QMouseEvent* event)
{
    emitMouse(event, 5);
}

void VenueView3D::wheelEvent(QWheelEvent* event)
{
    if (event == nullptr)
        return;
    MouseEvent me;
    // The wheel record carries its own type code and no single button.
    me.type = 31;
    me.modifiers = modifierBits(event->modifiers());
    me.pos = event->position();
    me.globalPos = event->globalPosition();
    me.buttons = int(event->buttons());
    me.timestamp = int(event->timestamp());
    // The single delta of the wheel, vertical unless only horizontal moved.
    const QPoint angle = event->angleDelta();
    // Example: angle deltas (0, −120) give −120, (120, 0) give 120, and (30, 120) give 120.
    me.delta = angle.y() != 0 ? angle.y() : angle.x();
    emit mouseEvent(me);
}

} // namespace quanvel::view
