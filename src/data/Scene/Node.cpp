#include "src/data/Scene/Node.h"

#include "src/data/Scene/RequiredProperty.h"
#include "src/data/Scene/TreeIter.h"

#include <algorithm>

namespace quanvel {

Node::Node() = default;
Node::~Node() = default;

void Node::onAttached(const Ptr&) {}
void Node::onDetached(const Ptr&) {}
void Node::onLoaded() {}

void Node::addChild(Ptr child)
{
    if (!child)
        return;
    if (auto oldParent = child->parent_.lock())
        oldParent->removeChildNode(child);
    child->parent_ = self_;
    children_.push_back(child);
    child->onAttached(child);
}

void Node::removeChild(int index)
{
    // A copy keeps the child alive through its detach call. Its parent pointer
    // stays: a later addChild elsewhere asks this node, which finds nothing.
    Ptr child = children_.at(static_cast<std::size_t>(index));
    child->onDetached(child);
    children_.erase(children_.begin() + index);
}

std::string Node::typeName() const
{
    return "Node";
}

void Node::getProperties(PropertyMap& map) const
{
    setProperty(map, kName, name_);
}

bool Node::setProperties(const PropertyMap& map)
{
    return readRequiredProperty(map, kName, name_);
}

void Node::moveChild(int from, int to)
{
    const int count = childCount();
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    const auto first = children_.begin();
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else
        std::rotate(first + to, first + from, first + from + 1);
}

int Node::indexOfChild(const Ptr& child) const
{
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i] == child)
            return static_cast<int>(i);
    return -1;
}

bool Node::removeChildNode(const Ptr& child)
{
    if (!child)
        return false;
    // The child itself first: comparing pointers reads no child, and a venue's
    // root holds thousands.
    const auto same = std::find(children_.begin(), children_.end(), child);
    if (same != children_.end()) {
        removeChild(static_cast<int>(same - children_.begin()));
        return true;
    }
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (children_[i]->id() == child->id()) {
            removeChild(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

Node::Ptr Node::findById(std::uint64_t id) const
{
    Ptr root = self();
    if (!root)
        return nullptr;
    for (TreeIterT<Ptr> it(root); !it.atEnd(); it.next()) {
        if (it.current()->id() == id)
            return it.current();
    }
    return nullptr;
}

bool Node::removeById(std::uint64_t id)
{
    // The venue's items sit right under its root: looked for there first, a
    // run of removals does not walk the whole tree for each (identifiers are
    // unique, so the node found is the same).
    Ptr node;
    for (const Ptr& child : children_) {
        if (child->id() == id) {
            node = child;
            break;
        }
    }
    if (!node)
        node = findById(id);
    if (!node)
        return false;
    Ptr parent = node->parent();
    if (!parent)
        return false;
    return parent->removeChildNode(node);
}

} // namespace quanvel
