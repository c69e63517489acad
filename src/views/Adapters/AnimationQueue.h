#pragma once

#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>

namespace quanvel {

// A stepwise task: step(count) is run once per tick and returns true while
// it is not finished; done(aborted) runs once when it ends.
struct AnimationStep
{
    std::function<bool(int)> step;
    std::function<void(bool)> done;
    int count = 0;
    bool abort = false;
};

// Runs queued steps one at a time, in order, from a timer on the event loop.
// Pending steps are dropped unfinished, without their done callable, when the
// queue is destroyed.
class AnimationQueue : public QObject
{
    Q_OBJECT

public:
    AnimationQueue();
    ~AnimationQueue() override;

    // Starts the timer unless it already runs.
    void start(int intervalMs);
    void tick();

    // Both callables are needed: a step without one is refused (false).
    bool append(std::function<bool(int)> step, std::function<void(bool)> done);
    // The first pending step runs once more and then ends as aborted.
    void abortCurrent();

    bool isRunning() const { return m_timer.isActive(); }
    int interval() const { return m_timer.interval(); }
    std::size_t pending() const { return m_steps.size(); }

private:
    QTimer m_timer;
    std::deque<AnimationStep> m_steps;
};

} // namespace quanvel
