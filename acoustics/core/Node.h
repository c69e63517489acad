#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>

namespace quanvel::acoustics {

// A node of the engine's equipment tree (array -> modules -> transducers and
// other parts). Each node has its own lock and a process-unique id; its
// children are owned by shared pointers, its parent is a plain back pointer.
class Node
{
public:
    Node();
    // A new id and lock; the same parent pointer and the same (shared, not
    // copied) children as the source. Copying a node from itself throws as
    // ScopedLockPair does.
    Node(const Node& other);
    Node& operator=(const Node&) = delete;
    virtual ~Node();

    std::uint64_t getId() const { return id_; }
    Node* getParent() const { return parent_.load(); }

    // Inserts before the sibling, or directly after it when `after` is true;
    // without a sibling only an empty list accepts the child. Refused (false):
    // an empty child, child == sibling, the node itself, a present child, an
    // absent sibling. Throws std::length_error("list too long") when full.
    bool insertChild(const std::shared_ptr<Node>& child, const std::shared_ptr<Node>& sibling, bool after);
    bool addChild(const std::shared_ptr<Node>& child);
    // By id.
    bool hasChild(const std::shared_ptr<Node>& child) const;
    bool removeChild(const std::shared_ptr<Node>& child);
    std::size_t getChildCount() const;

    // The child at index if it is a T, else empty.
    template <typename T>
    std::shared_ptr<T> getChild(int index) const;
    // Every direct child that is a T, in list order.
    template <typename T>
    std::list<std::shared_ptr<T>> getChildren() const;
    // Depth first in list order: a child if it is a T, then its descendants.
    template <typename T>
    std::list<std::shared_ptr<T>> getDescendants() const;

    std::recursive_timed_mutex& getNodeLock() const { return mutex_; }

private:
    using Guard = std::lock_guard<std::recursive_timed_mutex>;

    mutable std::recursive_timed_mutex mutex_;
    std::uint64_t id_;
    // Set by the parent under the parent's lock, so atomic rather than locked.
    std::atomic<Node*> parent_{nullptr};
    std::list<std::shared_ptr<Node>> children_;
};

namespace detail {
// Takes the next id from counter; the all-ones value is never handed out (it
// means "every array" to field-point sets): it gives 0 and the count goes on at 1.
std::uint64_t TakeNodeId(std::atomic<std::uint64_t>& counter);
} // namespace detail

template <typename T>
std::shared_ptr<T> Node::getChild(int index) const
{
    Guard lock(mutex_);
    if (index < 0 || static_cast<std::size_t>(index) >= children_.size())
        return {};
    return std::dynamic_pointer_cast<T>(*std::next(children_.begin(), index));
}

template <typename T>
std::list<std::shared_ptr<T>> Node::getChildren() const
{
    Guard lock(mutex_);
    std::list<std::shared_ptr<T>> result;
    for (const auto& child : children_)
        if (auto typed = std::dynamic_pointer_cast<T>(child))
            result.push_back(std::move(typed));
    return result;
}

template <typename T>
std::list<std::shared_ptr<T>> Node::getDescendants() const
{
    Guard lock(mutex_);
    std::list<std::shared_ptr<T>> result;
    for (const auto& child : children_) {
        if (!child)
            continue;
        if (auto typed = std::dynamic_pointer_cast<T>(child))
            result.push_back(std::move(typed));
        result.splice(result.end(), child->getDescendants<T>());
    }
    return result;
}

} // namespace quanvel::acoustics
