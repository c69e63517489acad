/*
 * Runs queued steps from a QTimer. start connects the timer's timeout to tick, and each tick runs
 * only the front step, passing it the number of times it has already run. A step leaves the queue
 * when it returns false or has been marked aborted, and its done callable then receives the abort
 * flag. The next step first runs on the following tick.
 */
#include "src/views/Adapters/AnimationQueue.h"

#include <utility>

namespace quanvel {

AnimationQueue::AnimationQueue() = default;

AnimationQueue::~AnimationQueue() = default;

void AnimationQueue::start(int intervalMs)
{
    if (m_timer.isActive())
        return;
    // UniqueConnection keeps a repeated start, after the timer has stopped, from connecting tick a
    // second time and running it twice per timeout.
    connect(&m_timer, &QTimer::timeout, this, &AnimationQueue::tick, Qt::UniqueConnection);
    m_timer.start(intervalMs);
}

void AnimationQueue::tick()
{
    if (m_steps.empty())
        return;
    AnimationStep& first = m_steps.front();
    // The first call receives 0. If abort is set during this call, the call still completes, but
    // its result no longer keeps the step queued.
    const bool more = first.step(first.count);
    ++first.count;
    if (more && !first.abort)
        return;
    // Taken off the queue before done runs, so that done may queue a new step.
    AnimationStep finished = std::move(m_steps.front());
    m_steps.pop_front();
    // Removing the step first means that done sees a queue without it, and anything done appends
    // lands behind the remaining steps.
    finished.done(finished.abort);
}

bool AnimationQueue::append(std::function<bool(int)> step, std::function<void(bool)> done)
{
    if (!step || !done)
        return false;
    // A new step starts with a count of 0 and no abort flag.
    m_steps.push_back(AnimationStep{std::move(step), std::move(done), 0, false});
    return true;
}

void AnimationQueue::abortCurrent()
{
    if (!m_steps.empty())
        m_steps.front().abort = true;
}

} // namespace quanvel
