#pragma once

// The views all paint on the user-interface thread. When some view's frames
// are slower than the repaint timer (hundreds of maps on a software renderer),
// a frame of any view is followed by a pause as long as that view's frames
// take, up to 100 ms, and two views never paint in the same pass of the event
// loop: the thread keeps about half its time for input and for taking
// results, and no pass holds more than one view's frame. Views that wait take
// their turns in the order they began to wait. Only while every view that
// draws has fast frames do they all draw at once.
#include <QElapsedTimer>

#include <cstdint>
#include <deque>
#include <map>
#include <optional>

namespace quanvel::view {

class FramePacer
{
public:
    // The one pacer of the user-interface thread.
    static FramePacer& instance();

    // Whether `view`, which has something to draw, may ask for a frame now.
    // When it may, its frame counts as asked for until `frameDrawn` or `forget`.
    bool mayAskForFrame(std::uint64_t view, qint64 repaintIntervalNs);
    // `view`'s frame, asked for or not, took `frameNs` from its paint to its swap.
    void frameDrawn(std::uint64_t view, qint64 frameNs);
    // `view` has nothing to draw, is hidden or is going: it no longer waits,
    // and a frame it asked for is not coming.
    void forget(std::uint64_t view);

    // For tests: forget every frame and every view.
    void reset();

private:
    struct Waiting
    {
        std::uint64_t view;
        QElapsedTimer seen;
    };
    struct Frames
    {
        // The view's last two frames, the latest second; 0 for one not drawn yet.
        qint64 ns[2] = {0, 0};
        QElapsedTimer heard;
        bool forgotten = false;
    };
    Frames& heardOf(std::uint64_t view);
    bool anySlowView(qint64 repaintIntervalNs) const;
    void stopWaiting(std::uint64_t view);
    void dropStale();

    std::map<std::uint64_t, Frames> m_frames;
    qint64 m_pauseNs = 0;
    QElapsedTimer m_sinceFrame;
    std::optional<std::uint64_t> m_asked;
    QElapsedTimer m_askedAt;
    std::deque<Waiting> m_waiting;
};

} // namespace quanvel::view
