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

} // namespace

FramePacer& FramePacer::instance()
{
    static FramePacer pacer;
    return pacer;
}

bool FramePacer::mayAskForFrame(std::uint64_t view, qint64 repaintIntervalNs)
{
    dropStale();
    // The shorter of the last two frames counts: one slow frame alone (the
    // first, which compiles the shaders) makes no pause; and after 100 ms
    // without a frame a change is drawn at once.
    const qint64 pause = std::min({m_frameNs[0], m_frameNs[1], kLongestPauseNs});
    if (pause <= repaintIntervalNs) {
        // Frames as fast as the timer: every view draws at once, several in one pass.
        stopWaiting(view);
        return true;
    }
    const bool otherAsked = m_asked && *m_asked != view;
    const bool paused = m_sinceFrame.isValid() && m_sinceFrame.nsecsElapsed() < pause;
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
    m_frameNs[0] = m_frameNs[1];
    m_frameNs[1] = frameNs;
    m_sinceFrame.start();
    if (m_asked == view)
        m_asked.reset();
}

void FramePacer::forget(std::uint64_t view)
{
    stopWaiting(view);
    if (m_asked == view)
        m_asked.reset();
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

void FramePacer::dropStale()
{
    m_waiting.erase(std::remove_if(m_waiting.begin(), m_waiting.end(),
                                   [](const Waiting& w) { return w.seen.elapsed() > kStaleMs; }),
                    m_waiting.end());
    if (m_asked && m_askedAt.elapsed() > kAskedFrameLimitMs)
        m_asked.reset();
}

} // namespace quanvel::view
