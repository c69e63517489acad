#pragma once

#include "src/data/Scene/HasUniqueId.h"
#include "src/math/BBoxT.h"
#include "src/math/Matrix4T.h"
#include "src/math/Ray.h"
#include "src/views/Render/Geometry.h"
#include "src/views/Render/RenderMetaTypes.h"

#include <QObject>

class QOpenGLTexture;

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace quanvel::view {

struct HitPoint;
class Entity;
using EntityPtr = std::shared_ptr<Entity>;

// Something a venue view draws: a name, a transform, display flags and the
// geometry pieces that RebuildGeometry makes from the entity's state. Any
// change marks the entity dirty, which makes every view that shows it draw
// it again.
class Entity : public QObject, public HasUniqueId
{
    Q_OBJECT
    Q_PROPERTY(bool dirty READ isDirty WRITE setDirty NOTIFY dirtyChanged)
    Q_PROPERTY(quanvel::math::Mat4 transform READ transform WRITE setTransform NOTIFY transformChanged)
    Q_PROPERTY(bool transparent READ isTransparent WRITE setTransparent NOTIFY transparentChanged)
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible NOTIFY visibleChanged)
    Q_PROPERTY(bool locked READ isLocked WRITE setLocked NOTIFY lockedChanged)
    Q_PROPERTY(bool selected READ isSelected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(bool muted READ isMuted WRITE setMuted NOTIFY mutedChanged)
    Q_PROPERTY(std::string name READ name WRITE setName NOTIFY nameChanged)

public:
    static constexpr const char* kUnnamed = "<Unnamed Entity>";

    explicit Entity(const std::string& name = kUnnamed);
    ~Entity() override;

    std::uint64_t uniqueId() const { return id(); }

    virtual std::shared_ptr<HitPoint> HitTest(const math::Ray& ray, EntityPtr self, double pixelsPerMeter);
    virtual math::BBox BoundingBox();
    virtual void OnSelectionChanged() {}
    // Makes the pieces anew from the entity's state; true when up to date.
    virtual bool RebuildGeometry() { return true; }
    // How much the next rebuild hands the graphics card (vertices and texels),
    // for the renderer to spread many such rebuilds over frames; 0 for a
    // rebuild that is never put off.
    virtual std::size_t RebuildWork() const { return 0; }
    // Frees the graphics-card side of every piece, keeping the pieces.
    virtual void ReleaseGeometry();
    // The 1-D colour map that textured pieces of an SPL map look their levels
    // up in (texture unit 1); other entities have none.
    virtual QOpenGLTexture* ColorMapTexture() const { return nullptr; }

    const std::vector<GeometryPtr>& geometries() const { return m_geometries; }

    bool isDirty() const { return m_dirty; }
    // true marks dirty; false rebuilds and is clean only when that succeeds.
    void setDirty(bool d);
    // Marks the entity dirty and forgets which views drew it (also when it
    // was dirty already: a view that put its rebuild off must draw it again).
    void markDirty();

    // Orders entities by how long they have been out of date: a number that
    // grows with every entity that turns dirty; kept while it stays dirty.
    std::uint64_t outOfDateSince() const { return m_outOfDateSince; }
    // Rebuilds that failed since the last that succeeded or the last change.
    int failedRebuilds() const { return m_failedRebuilds; }

    void MarkDrawnBy(std::uint64_t viewId) { m_drawnByViews.insert(viewId); }
    bool IsDrawnBy(std::uint64_t viewId) const { return m_drawnByViews.count(viewId) != 0; }
    void ClearDrawnBy();
    // Grows whenever some entity stops counting as drawn by the views that
    // drew it: a view whose entities were all drawn at a given count need
    // not look at them again until it grows.
    static std::uint64_t undrawnCount();

    const math::Mat4& transform() const { return m_transform; }
    void setTransform(const math::Mat4& m);
    bool isTransparent() const { return m_transparent; }
    void setTransparent(bool v);
    bool isVisible() const { return m_visible; }
    void setVisible(bool v);
    bool isLocked() const { return m_locked; }
    void setLocked(bool v);
    bool isSelected() const { return m_selected; }
    void setSelected(bool v);
    bool isMuted() const { return m_muted; }
    void setMuted(bool v);
    const std::string& name() const { return m_name; }
    void setName(const std::string& name);

signals:
    void nameChanged(std::string name);
    void dirtyChanged(bool dirty);
    void transformChanged(quanvel::math::Mat4 transform);
    void transparentChanged(bool transparent);
    void visibleChanged(bool visible);
    void lockedChanged(bool locked);
    void selectedChanged(bool selected);
    void mutedChanged(bool muted);

protected:
    std::vector<GeometryPtr>& geometryList() { return m_geometries; }

private:
    // Rebuilt geometry: clean and announced; failed: stays dirty, drawn by no
    // view, and counted.
    void finishRebuild(bool rebuilt);
    friend class Renderer;
    static std::uint64_t nextOutOfDate();

    std::string m_name = kUnnamed;
    std::vector<GeometryPtr> m_geometries;
    std::set<std::uint64_t> m_drawnByViews;
    bool m_dirty = true;
    std::uint64_t m_outOfDateSince = nextOutOfDate();
    int m_failedRebuilds = 0;
    math::Mat4 m_transform;
    bool m_transparent = true;
    bool m_visible = true;
    bool m_locked = false;
    bool m_selected = false;
    bool m_muted = false;
};

} // namespace quanvel::view
