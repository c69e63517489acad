/*
 * Tests for Entity's flags, signals and geometry lifetime. SignalLog turns each signal into a
 * string so a test can compare the exact order of emission. Probe adds a rebuild that succeeds or
 * fails on demand and writes its selection callback into the same list. The tests check that
 * setDirty(false) runs RebuildGeometry and stays dirty when it fails. They check that a real
 * change marks the entity dirty before its own signal and forgets which views drew it, and that
 * geometry is released both on request and on destruction.
 */
#include "src/views/Render/Entity.h"
#include "src/views/Render/Geometry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quanvel;
using view::Entity;

namespace {

// Records every signal of an entity, in order.
struct SignalLog
{
    // Each signal becomes one string. A flag is logged as its name plus true or false, a transform
    // change as "transform" without the matrix, and a name change with the new name.
    explicit SignalLog(Entity& e)
    {
        QObject::connect(&e, &Entity::dirtyChanged, [this](bool d) { add("dirty", d); });
        QObject::connect(&e, &Entity::visibleChanged, [this](bool v) { add("visible", v); });
        QObject::connect(&e, &Entity::selectedChanged, [this](bool v) { add("selected", v); });
        QObject::connect(&e, &Entity::lockedChanged, [this](bool v) { add("locked", v); });
        QObject::connect(&e, &Entity::mutedChanged, [this](bool v) { add("muted", v); });
        QObject::connect(&e, &Entity::transparentChanged, [this](bool v) { add("transparent", v); });
        QObject::connect(&e, &Entity::transformChanged, [this](const math::Mat4&) { events.push_back("transform"); });
        QObject::connect(&e, &Entity::nameChanged, [this](const std::string& n) { events.push_back("name " + n); });
    }
    void add(const char* what, bool v) { events.push_back(std::string(what) + (v ? " true" : " false")); }
    std::vector<std::string> events;
};

// An entity whose rebuild succeeds or fails on demand, and that notes the
// selection callback among the signals.
class Probe : public Entity
{
public:
    using Entity::Entity;
    // Counts every call so a test can see when setDirty(false) skipped the rebuild; the return
    // value decides whether the entity may become clean.
    bool RebuildGeometry() override
    {
        ++rebuilds;
        return rebuildSucceeds;
    }
    void OnSelectionChanged() override { log->events.push_back("OnSelectionChanged"); }
    bool rebuildSucceeds = true;
    int rebuilds = 0;
    SignalLog* log = nullptr;
};

TEST(ViewEntity, NewEntityDefaults)
{
    Entity e;
    EXPECT_TRUE(e.isDirty());
    EXPECT_TRUE(e.isVisible());
    EXPECT_TRUE(e.isTransparent());
    EXPECT_FALSE(e.isLocked());
    EXPECT_FALSE(e.isSelected());
    EXPECT_FALSE(e.isMuted());
    EXPECT_EQ(e.name(), "<Unnamed Entity>");
    // A new entity's transform equals a default-built Mat4.
    EXPECT_EQ(e.transform().elements(), math::Mat4().elements());
    Entity other("Named");
    EXPECT_EQ(other.name(), "Named");
    EXPECT_NE(e.uniqueId(), other.uniqueId());
}

TEST(ViewEntity, SettersMarkDirtyBeforeTheirSignalAndOnlyOnChange)
{
    Probe e;
    SignalLog log(e);
    e.log = &log;
    // This makes a clean start: setDirty(false) rebuilds, which Probe lets succeed, and view 7 is
    // marked as having drawn the entity, so later changes can be seen to undo both.
    e.setDirty(false);
    e.MarkDrawnBy(7);
    log.events.clear();

    // Setting a value the entity already has emits nothing and keeps the drawn-by mark.
    e.setVisible(true); // unchanged
    e.setName("<Unnamed Entity>");
    e.setTransform(math::Mat4());
    EXPECT_TRUE(log.events.empty());
    EXPECT_TRUE(e.IsDrawnBy(7));

    e.setVisible(false);
    EXPECT_EQ(log.events, (std::vector<std::string>{"dirty true", "visible false"}));
    EXPECT_FALSE(e.IsDrawnBy(7)); // any change forgets the views that drew it

    log.events.clear();
    e.setSelected(true); // already dirty: no second dirty signal
    e.setLocked(true);
    e.setMuted(true);
    e.setTransparent(false);
    math::Mat4 moved;
    // Setting element 3 to 1 makes a matrix unlike the default one, so the transform really
    // changes.
    moved[3] = 1;
    e.setTransform(moved);
    e.setName("Stage left"); // the name does not make it dirty
    // OnSelectionChanged runs after selectedChanged is emitted, and each setter's signal comes in
    // call order.
    EXPECT_EQ(log.events, (std::vector<std::string>{"selected true", "OnSelectionChanged", "locked true", "muted true",
                                                    "transparent false", "transform", "name Stage left"}));
    EXPECT_TRUE(e.isDirty());
}

TEST(ViewEntity, FailedRebuildLeavesTheEntityDirtyAndDrawnByNoView)
{
    Probe e;
    SignalLog log(e);
    e.rebuildSucceeds = false;
    // The mark is set before the failed rebuild, and the failure clears it.
    e.MarkDrawnBy(3);
    e.setDirty(false);
    // The rebuild failed, so the entity stays dirty and emits no dirty signal, since the state did
    // not change.
    EXPECT_TRUE(e.isDirty());
    EXPECT_FALSE(e.IsDrawnBy(3));
    EXPECT_TRUE(log.events.empty());

    e.rebuildSucceeds = true;
    e.setDirty(false);
    EXPECT_FALSE(e.isDirty());
    EXPECT_EQ(log.events, (std::vector<std::string>{"dirty false"}));
    e.setDirty(false); // already clean: no rebuild
    // There were two rebuilds, the failed one and the successful one; the third call on a clean
    // entity did not rebuild.
    EXPECT_EQ(e.rebuilds, 2);
    e.setDirty(true);
    EXPECT_EQ(log.events.back(), "dirty true");
}

TEST(ViewEntity, DestroyingAnEntityReleasesEveryPiece)
{
    // Counts Release calls into a counter outside the entity, so the count can be read after the
    // entity is gone.
    struct Counted : view::Geometry
    {
        explicit Counted(int* count) : released(count) {}
        void Release() override { ++*released; }
        int* released;
    };
    int released = 0;
    struct Holder : Entity
    {
        void add(view::GeometryPtr g) { geometryList().push_back(std::move(g)); }
    };
    {
        Holder h;
        h.add(std::make_shared<Counted>(&released));
        h.add(std::make_shared<Counted>(&released));
        // Release is called once for each piece, but the pieces stay in the list.
        h.ReleaseGeometry();
        EXPECT_EQ(released, 2);
        EXPECT_EQ(h.geometries().size(), 2u); // kept
    }
    // Destruction releases each piece again even after ReleaseGeometry, giving 2 + 2.
    EXPECT_EQ(released, 4);
}

} // namespace
