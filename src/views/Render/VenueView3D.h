#pragma once

#include "src/data/Scene/HasUniqueId.h"
#include "src/views/Render/Entity.h"
#include "src/views/Render/MouseEvent.h"
#include "src/views/Render/Viewport.h"

#include <QColor>
#include <QElapsedTimer>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace quanvel::view {

class GridEntity;
class Renderer;
class SelectionBoxEntity;

// A plan or side view: draws its entity list with OpenGL, repainting only
// when something it shows has changed, and reports mouse input as MouseEvent
// records without interpreting it.
class VenueView3D : public QOpenGLWidget, public HasUniqueId, protected QOpenGLFunctions
{
    Q_OBJECT

public:
    static constexpr int kRepaintIntervalMs = 20;

    explicit VenueView3D(QWidget* parent = nullptr);
    ~VenueView3D() override;

    std::uint64_t uniqueId() const { return id(); }

    void setBackgroundColor(const QColor& colour);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setGridLabels(const std::string& horizontalAxis, const std::string& verticalAxis, const std::string& title);
    void setGridMode(bool metric);
    bool metricGrid() const { return m_metricGrid; }
    const std::string& horizontalAxisLabel() const { return m_horizontalAxisLabel; }
    const std::string& verticalAxisLabel() const { return m_verticalAxisLabel; }
    const std::string& title() const { return m_title; }

    void addEntity(const EntityPtr& entity);
    void insertEntityBefore(const EntityPtr& entity, const EntityPtr& before);
    void removeEntity(const EntityPtr& entity);
    // Puts the entities that rank ranks (0 or more) in the order of their
    // ranks, in the places such entities hold in the list; every other entity
    // keeps its place, and equal ranks keep their order.
    void orderEntities(const std::function<std::int64_t(const Entity&)>& rank);
    bool containsEntity(const EntityPtr& entity) const;
    std::vector<EntityPtr> entities() const;

    Viewport& viewport() { return m_viewport; }
    Renderer& renderer() { return *m_renderer; }
    const std::shared_ptr<GridEntity>& grid() const { return m_grid; }
    const std::shared_ptr<SelectionBoxEntity>& selectionBox() const { return m_selectionBox; }
    bool isRepaintTimerActive() const { return m_repaintTimer && m_repaintTimer->isActive(); }
    // Frames this view asked for after a change; the window system may ask for
    // more (exposure), which is not the view's doing.
    std::uint64_t repaintsRequested() const { return m_repaintsRequested; }

signals:
    void mouseEvent(quanvel::view::MouseEvent me);

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void checkRepaint();
    // A change to something the view shows: the check runs on the next turn
    // of the event loop instead of waiting for the timer, unless the view was
    // repainted less than one timer interval ago (the timer then takes it),
    // so the view still repaints at most as often as the timer ticks.
    void askForRepaintCheck();
    void entityDirtyChanged(bool dirty);
    void watchEntity(const EntityPtr& entity);
    void emitMouse(QMouseEvent* event, int type);
    // With the context current: frees what was made in it.
    void releaseContext();

    std::string m_horizontalAxisLabel;
    std::string m_verticalAxisLabel;
    std::string m_title;
    bool m_metricGrid = true;
    Viewport m_viewport;
    bool m_dirty = false;
    std::uint64_t m_repaintsRequested = 0;
    void appendEntity(const EntityPtr& entity);
    // Closes the holes that removals left, and finds the entries again.
    void compactEntities() const;
    void reindexEntities() const;
    // The draw list, in drawing order. A removal empties its entity's entries
    // and the list closes the holes when it is next read, so that removing
    // many entities in a row does not pass over the whole list for each.
    mutable std::vector<EntityPtr> m_entities;
    mutable std::unordered_map<const Entity*, std::vector<std::size_t>> m_entries;
    mutable bool m_hasHoles = false;
    std::shared_ptr<GridEntity> m_grid;
    std::unique_ptr<Renderer> m_renderer;
    std::unique_ptr<QTimer> m_repaintTimer;
    QElapsedTimer m_sinceRepaint;
    // The frame being drawn, from its paint to its swap.
    QElapsedTimer m_frameTime;
    bool m_checkAsked = false;
    // Whether the next repaint check must look at every entity: after a
    // frame (which may have put rebuilds off) or a new entity; otherwise only
    // once Entity::undrawnCount has moved on from the count seen last.
    bool m_scanEntities = true;
    std::uint64_t m_undrawnSeen = 0;
    bool m_repaintPending = false;
    QColor m_backgroundColor;
    std::shared_ptr<SelectionBoxEntity> m_selectionBox;
    QMetaObject::Connection m_contextGoing;
};

} // namespace quanvel::view
