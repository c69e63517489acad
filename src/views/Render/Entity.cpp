/*
 * Change tracking for the base entity: each setter that affects drawing goes through markDirty,
 * which forgets the views that drew the entity, grows a process-wide undrawn count and, only on
 * the step from clean to dirty, stamps it with a new out-of-date number. setDirty(false) runs
 * RebuildGeometry, and finishRebuild then makes the entity clean or leaves it dirty with one more
 * failure counted. A rename alone does not mark the entity dirty.
 */
#include "src/views/Render/Entity.h"

#include "src/views/Render/HitPoint.h"

#include <atomic>

namespace quanvel::view {

Entity::Entity(const std::string& name)
{
    // The member already holds kUnnamed, so setName is needed only for a real name.
    if (name != kUnnamed)
        setName(name);
}

Entity::~Entity()
{
    // Frees the graphics-card side of each piece; the pieces themselves are shared pointers held
    // in the list.
    ReleaseGeometry();
}

std::shared_ptr<HitPoint> Entity::HitTest(const math::Ray&, EntityPtr, double)
{
    // A base entity is never hit; subclasses that can be picked override this.
    return {};
}

math::BBox Entity::BoundingBox()
{
    return {};
}

void Entity::ReleaseGeometry()
{
    for (const GeometryPtr& piece : m_geometries)
        if (piece)
            piece->Release();
}

namespace {
std::atomic<std::uint64_t> undrawn{0};
} // namespace

std::uint64_t Entity::undrawnCount()
{
    return undrawn.load(std::memory_order_relaxed);
}

void Entity::ClearDrawnBy()
{
    m_drawnByViews.clear();
    // Relaxed ordering is enough: readers only compare the count with an earlier value.
    undrawn.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t Entity::nextOutOfDate()
{
    // Entities live on the user-interface thread, but may be made elsewhere.
    static std::atomic<std::uint64_t> counter{0};
    // The first entity gets 1 and each later one a larger number, so a smaller stamp means out of
    // date for longer.
    return ++counter;
}

void Entity::markDirty()
{
    ClearDrawnBy();
    // A change is a new reason to try a rebuild that failed.
    m_failedRebuilds = 0;
    // Already dirty: the earlier stamp is kept so the entity keeps its place in the out-of-date
    // order, and no second signal is emitted.
    if (m_dirty)
        return;
    m_dirty = true;
    m_outOfDateSince = nextOutOfDate();
    emit dirtyChanged(true);
}

void Entity::setDirty(bool d)
{
    if (d == m_dirty)
        return;
    if (d)
        markDirty();
    else
        finishRebuild(RebuildGeometry());
}

void Entity::finishRebuild(bool rebuilt)
{
    if (rebuilt) {
        m_dirty = false;
        m_failedRebuilds = 0;
        emit dirtyChanged(false);
    } else {
        // Views then draw it again instead of keeping what they drew before the failed rebuild.
        ClearDrawnBy();
        ++m_failedRebuilds;
    }
}

void Entity::setTransform(const math::Mat4& m)
{
    // Element-wise comparison: an identical matrix marks nothing dirty and emits nothing.
    if (m.elements() == m_transform.elements())
        return;
    markDirty();
    m_transform = m;
    emit transformChanged(m_transform);
}

// Each generated setter does nothing on an unchanged value; otherwise it stores the value, marks
// the entity dirty and emits the new value.
#define QUANVEL_ENTITY_FLAG_SETTER(setter, member, signal) \
    void Entity::setter(bool v)                              \
    {                                                        \
        if (v == member)                                     \
            return;                                          \
        member = v;                                          \
        markDirty();                                         \
        emit signal(v);                                      \
    }

QUANVEL_ENTITY_FLAG_SETTER(setTransparent, m_transparent, transparentChanged)
QUANVEL_ENTITY_FLAG_SETTER(setVisible, m_visible, visibleChanged)
QUANVEL_ENTITY_FLAG_SETTER(setLocked, m_locked, lockedChanged)
QUANVEL_ENTITY_FLAG_SETTER(setMuted, m_muted, mutedChanged)
#undef QUANVEL_ENTITY_FLAG_SETTER

void Entity::setSelected(bool v)
{
    if (v == m_selected)
        return;
    m_selected = v;
    markDirty();
    emit selectedChanged(v);
    // The subclass hook runs after the signal, with m_selected already holding the new value.
    OnSelectionChanged();
}

void Entity::setName(const std::string& name)
{
    if (name == m_name)
        return;
    m_name = name;
    // Renaming emits nameChanged but leaves the dirty state and the drawn-by views as they are.
    emit nameChanged(m_name);
}

} // namespace quanvel::view
