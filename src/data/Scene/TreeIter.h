#pragma once

// Walks over node trees: a pre-order walk that never leaves its subtree, and
// an index walk over one child list.

#include <cstddef>
#include <stdexcept>
#include <vector>

namespace quanvel {

template <typename NodePtr>
class TreeIterT
{
public:
    explicit TreeIterT(const NodePtr& root) : root_(root), current_(root) {}
    virtual ~TreeIterT() = default;

    const NodePtr& current() const { return current_; }
    bool atEnd() const { return !current_; }

    // Moves to the next node in pre-order; current becomes empty at the end.
    // Must not be called at the end.
    void next()
    {
        if (!current_->children().empty()) {
            current_ = current_->children().front();
            places_.push_back(0);
            return;
        }
        for (;;) {
            if (current_ == root_) {
                current_ = nullptr;
                return;
            }
            NodePtr parent = current_->parent();
            if (!parent) {
                current_ = nullptr;
                return;
            }
            const auto& siblings = parent->children();
            const std::size_t i = placeAmong(siblings);
            if (i + 1 < siblings.size()) {
                current_ = siblings[i + 1];
                places_.back() = i + 1;
                return;
            }
            current_ = parent;
            if (!places_.empty())
                places_.pop_back();
        }
    }

private:
    // The current node's place among its siblings: the one the walk took it
    // from, so that a walk of the venue stays linear; searched for by
    // identifier only when the tree changed under the walk.
    template <typename List>
    std::size_t placeAmong(const List& siblings)
    {
        if (!places_.empty()) {
            const std::size_t known = places_.back();
            if (known < siblings.size() && siblings[known] == current_)
                return known;
        }
        std::size_t i = 0;
        while (i < siblings.size() && siblings[i]->id() != current_->id())
            ++i;
        if (places_.empty())
            places_.push_back(i);
        else
            places_.back() = i;
        return i;
    }

    NodePtr root_;
    NodePtr current_;
    // The place of each node on the way down from the root to current.
    std::vector<std::size_t> places_;
};

template <typename List, typename Element = typename List::value_type>
class IndexedIterT
{
public:
    IndexedIterT(const List& list, unsigned index = 0) : index(index), list(&list) {}
    virtual ~IndexedIterT() = default;

    bool atEnd() const { return index >= list->size(); }
    // Throws std::out_of_range past the end of the list as it is now.
    const Element& operator*() const { return list->at(index); }
    const Element* operator->() const { return &list->at(index); }

    unsigned index;

private:
    const List* list;
};

} // namespace quanvel
