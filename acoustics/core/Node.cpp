/*
 * Implements the equipment-tree node. Each node takes an id from one shared atomic counter and
 * guards its child list with its own recursive lock. It keeps each child's parent pointer in step
 * as children are inserted, removed, or outlive it. addChild and removeChild take the lock and
 * then call insertChild or hasChild, which lock again; the recursive mutex allows this.
 */
#include "acoustics/core/Node.h"

#include "acoustics/core/ScopedLockPair.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace quanvel::acoustics {

namespace {

// Engine nodes are made on the user-interface thread, but an atomic counter
// costs nothing and keeps ids unique should a worker ever make one.
std::atomic<std::uint64_t> nodeIdCounter{0};

} // namespace

namespace detail {

std::uint64_t TakeNodeId(std::atomic<std::uint64_t>& counter)
{
    constexpr std::uint64_t kAllOnes = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t current = counter.load();
    std::uint64_t id = 0;
    std::uint64_t next = 0;
    do {
        // When the counter holds all-ones, the id becomes 0 and the counter goes on at 1.
        // Otherwise, for example, a current value of 5 gives id 5 and stores 6.
        id = current == kAllOnes ? 0 : current;
        next = id + 1;
    } while (!counter.compare_exchange_weak(current, next));
    return id;
}

} // namespace detail

Node::Node() : id_(detail::TakeNodeId(nodeIdCounter)) {}

Node::Node(const Node& other) : id_(detail::TakeNodeId(nodeIdCounter))
{
    // ScopedLockPair holds both locks, so the source's list cannot change while it is copied.
    ScopedLockPair locks(other.mutex_, mutex_);
    parent_ = other.parent_.load();
    children_ = other.children_;
}

Node::~Node()
{
    // Children that outlive this node must not keep a dangling parent.
    Guard lock(mutex_);
    for (const auto& child : children_)
        if (child) {
            Node* self = this;
            // The parent is cleared only if it still points here, so a child that has since been
            // placed under another node keeps its new parent.
            child->parent_.compare_exchange_strong(self, nullptr);
        }
}

bool Node::insertChild(const std::shared_ptr<Node>& child, const std::shared_ptr<Node>& sibling, bool after)
{
    // Comparing ids refuses the node itself as its own child.
    if (!child || child == sibling || child->getId() == id_)
        return false;
    Guard lock(mutex_);
    // Presence is judged by id, so any pointer to a node with an id already in the list is
    // refused.
    if (hasChild(child))
        return false;
    if (children_.size() >= children_.max_size())
        throw std::length_error("list too long");

    if (sibling) {
        auto position = std::find(children_.begin(), children_.end(), sibling);
        if (position == children_.end())
            return false;
        if (after)
            ++position;
        children_.insert(position, child);
    } else {
        if (!children_.empty())
            return false;
        children_.push_back(child);
    }
    // The back pointer is set while this node's lock is still held, after the child is in the
    // list.
    child->parent_ = this;
    return true;
}

bool Node::addChild(const std::shared_ptr<Node>& child)
{
    Guard lock(mutex_);
    // The last child becomes the sibling with after = true, so the new child is appended. On an
    // empty list the null sibling takes insertChild's empty-list branch. Holding the lock across
    // both calls keeps the last child last.
    const std::shared_ptr<Node> last = children_.empty() ? nullptr : children_.back();
    return insertChild(child, last, true);
}

bool Node::hasChild(const std::shared_ptr<Node>& child) const
{
    if (!child)
        return false;
    const std::uint64_t id = child->getId();
    Guard lock(mutex_);
    return std::any_of(children_.begin(), children_.end(),
                       [id](const std::shared_ptr<Node>& c) { return c && c->getId() == id; });
}

bool Node::removeChild(const std::shared_ptr<Node>& child)
{
    if (!child)
        return false;
    Guard lock(mutex_);
    if (!hasChild(child))
        return false;
    // The child's back pointer is cleared before the list drops its shared pointer.
    child->parent_ = nullptr;
    children_.remove(child);
    return true;
}

std::size_t Node::getChildCount() const
{
    Guard lock(mutex_);
    return children_.size();
}

} // namespace quanvel::acoustics
