#include "src/views/Render/FramePacer.h"

#include <algorithm>

namespace quanvel::view {

namespace {

constexpr qint64 kLongestPauseNs = 100'000'000;
// A view that waits checks again on every tick of its timer; one not heard
// of for this long (its timer stopped without a word) no longer holds the others up.
constexpr qint64 kStaleMs = 500;
// A frame asked for and never drawn (the window was closed first) holds the others up no longer than this.
constexpr qint64 kAskedFrameLimitMs = 1000;
// A view idle but shown forgets and is heard of on every tick; one silent this
// long is hidden or gone, and its frames say little about any to come.
constexpr qint64 kFramesKeptMs = 10'000;

} // namespace

FramePacer& FramePacer::instance()
{
    static FramePacer pacer;
    return pacer;
}

bool FramePacer::mayAskForFrame(std::uint64_t view, qint64 repaintIntervalNs)
{
    dropStale();
    heardOf(view);
    if (!anySlowView(repaintIntervalNs)) {
        // Frames as fast as the timer: every view draws at once, several in one pass.
        stopWaiting(view);
        return true;
    }
    const bool otherAsked = m_asked && *m_asked != view;
    const bool paused = m_sinceFrame.isValid() && m_sinceFrame.nsecsElapsed() < m_pauseNs;
    const bool otherFirst = !m_waiting.empty() && m_waiting.front().view != view;
    if (otherAsked || paused || otherFirst) {
        const auto it = std::find_if(m_waiting.begin(), m_waiting.end(),
                                     [view](const Waiting& w) { return w.view == view; });
        if (it == m_waiting.end()) {
            m_waiting.push_back({view, {}});
            m_waiting.back().seen.start();
        } else {
            it->seen.start();
        }
        return false;
    }
    stopWaiting(view);
    m_asked = view;
    m_askedAt.start();
    return true;
}

void FramePacer::frameDrawn(std::uint64_t view, qint64 frameNs)
{
    Frames& own = heardOf(view);
    own.ns[0] = own.ns[1];
    own.ns[1] = frameNs;
    // A view's own frames set the pause after it: a fast view's frame between
    // two slow ones must not let the slow view draw again at once. Its first
    // frame alone makes no view slow, but while the views take turns the pause
    // after it is as long as it took. After 100 ms without a frame a change is
    // drawn at once.
    const qint64 shorter = own.ns[0] == 0 ? own.ns[1] : std::min(own.ns[0], own.ns[1]);
    m_pauseNs = std::min(shorter, kLongestPauseNs);
    m_sinceFrame.start();
    if (m_asked == view)
        m_asked.reset();
}

void FramePacer::forget(std::uint64_t view)
{
    stopWaiting(view);
    if (m_asked == view)
        m_asked.reset();
    // Its frames are kept: when it draws again they are likely as slow.
    const auto it = m_frames.find(view);
    if (it != m_frames.end()) {
        it->second.forgotten = true;
        it->second.heard.start();
    }
}

void FramePacer::reset()
{
    *this = FramePacer();
}

void FramePacer::stopWaiting(std::uint64_t view)
{
    m_waiting.erase(std::remove_if(m_waiting.begin(), m_waiting.end(),
                                   [view](const Waiting& w) { return w.view == view; }),
                    m_waiting.end());
}

FramePacer::Frames& FramePacer::heardOf(std::uint64_t view)
{
    Frames& frames = m_frames[view];
    frames.forgotten = false;
    frames.heard.start();
    return frames;
}

bool FramePacer::anySlowView(qint64 repaintIntervalNs) const
{
    // The shorter of a view's last two frames counts: one slow frame alone (the
    // first, which compiles the shaders) does not make it slow. A forgotten view
    // has nothing to draw, and one not heard of for a while has stopped without a word.
    return std::any_of(m_frames.begin(), m_frames.end(), [repaintIntervalNs](const auto& entry) {
        const Frames& frames = entry.second;
        return !frames.forgotten && frames.heard.elapsed() <= kStaleMs
            && std::min(frames.ns[0], frames.ns[1]) > repaintIntervalNs;
    });
}

void FramePacer::dropStale()
{
    m_waiting.erase(std::remove_if(m_waiting.begin(), m_waiting.end(),
                                   [](const Waiting& w) { return w.seen.elapsed() > kStaleMs; }),
                    m_waiting.end());
    if (m_asked && m_askedAt.elapsed() > kAskedFrameLimitMs)
        m_asked.reset();
    for (auto it = m_frames.begin(); it != m_frames.end();) {
        if (it->second.heard.elapsed() > kFramesKeptMs)
            it = m_frames.erase(it);
        else
            ++it;
    }
}

} // namespace quanvel::view
