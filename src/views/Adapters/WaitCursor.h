#pragma once

#include <cstddef>

namespace quanvel {

// The wait cursor over every window of the program while the user-interface
// thread is held by a long operation (an open, or an edit of many items and
// its undo and redo): from construction to destruction when shown is true,
// nothing otherwise. Guards nest.
class WaitCursor
{
public:
    // From this many items on, an edit holds the thread long enough for the
    // user to wonder whether the program still works.
    static constexpr std::size_t kManyItems = 100;

    explicit WaitCursor(bool shown = true);
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    // For an edit of that many items.
    static bool isLong(std::size_t items) { return items >= kManyItems; }

private:
    bool m_shown;
};

} // namespace quanvel
