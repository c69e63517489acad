#pragma once

// The scene node tree of a venue: a plain root whose children are the venue
// surfaces and the loudspeaker arrays, the arrays holding their modules.
// Nodes that stand for engine objects register with the current engine when
// they are added to a parent and unregister when they are removed.

#include "src/data/Scene/HasUniqueId.h"
#include "src/data/PropertyMap.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quanvel {

class HierarchicalFileElement;

class Node : public HasUniqueId, public AllocationCounter<Node>
{
public:
    using Ptr = std::shared_ptr<Node>;
    using ChildList = std::vector<Ptr>;

    static constexpr const char* kName = "Name";

    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // Called on a node right after it was added to a parent, and right
    // before it is removed from one, with the node's own shared pointer.
    virtual void onAttached(const Ptr& self);
    virtual void onDetached(const Ptr& self);

    // Moves the child here from any living old parent and appends it.
    virtual void addChild(Ptr child);
    // The index must be valid; later children move up by one.
    virtual void removeChild(int index);

    // The class's type name: also its element tag in project files and its
    // key in the node factory.
    virtual std::string typeName() const;
    virtual void getProperties(PropertyMap& map) const;
    virtual bool setProperties(const PropertyMap& map);
    // Called once a node read from a file or a clipboard has all of its
    // children; nothing by default.
    virtual void onLoaded();

    // Moves the child at from to the place to among its siblings; it stays
    // attached. Indexes outside the children change nothing.
    void moveChild(int from, int to);
    // The child's place among this node's children; -1 when it is none of them.
    int indexOfChild(const Ptr& child) const;

    bool removeChildNode(const Ptr& child);
    // This node's subtree, the node itself first; empty when nothing matches.
    Ptr findById(std::uint64_t id) const;
    // Removes the node from its parent; false for the root or an unknown id.
    bool removeById(std::uint64_t id);

    const std::string& name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    Ptr parent() const { return parent_.lock(); }
    const ChildList& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }

    // The node's own owning pointer; every creator sets it.
    Ptr self() const { return self_.lock(); }
    void setSelf(const Ptr& self) { self_ = self; }

    // Project files: writes this node's element under parent, children
    // included; throws when an element cannot be created.
    void save(HierarchicalFileElement& parent) const;
    // Makes the node of element, adds it here, then loads its own children;
    // false when it or any descendant could not be made.
    bool loadChild(const HierarchicalFileElement& element);

private:
    std::weak_ptr<Node> parent_;
    ChildList children_;
    std::string name_ = "<unnamed node>";
    std::weak_ptr<Node> self_;
};

// Creates a node of class T owned by a shared pointer that the node knows.
template <typename T, typename... Args>
std::shared_ptr<T> makeNode(Args&&... args)
{
    auto node = std::make_shared<T>(std::forward<Args>(args)...);
    node->setSelf(node);
    return node;
}

} // namespace quanvel
