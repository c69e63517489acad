/*
 * Post files a task pair under tasksLock_ and wakes the worker. The worker loops on ProcessOne,
 * which runs each task with no lock held, moves the pair to the completed list and calls the
 * completion notice. The owner drains that list on its own thread with ProcessCompleted. When no
 * task is waiting the worker pauses for 10 ms, cut short by a new post or by Stop; after a task
 * throws, it pauses a full 500 ms.
 */
#include "src/data/ThreadedTaskQueue.h"

#include "src/data/Logging/TidewellLogger.h"

#include <exception>
#include <utility>

namespace quanvel {

namespace {
constexpr auto kIdlePause = std::chrono::milliseconds(10);
constexpr auto kPauseAfterFailure = std::chrono::milliseconds(500);
} // namespace

ThreadedTaskQueue::~ThreadedTaskQueue()
{
    Stop();
}

void ThreadedTaskQueue::Post(std::function<void()> task, std::function<void()> completion)
{
    auto pair = std::make_shared<TaskPair>();
    pair->task = std::move(task);
    pair->completion = std::move(completion);
    {
        std::lock_guard<std::recursive_mutex> guard(tasksLock_);
        tasks_.push_back(std::move(pair));
    }
    {
        // posted_ is set under wakeLock_, so the worker cannot miss it between testing the wait
        // condition and going to sleep.
        std::lock_guard<std::mutex> guard(wakeLock_);
        posted_ = true;
    }
    wake_.notify_all();
}

void ThreadedTaskQueue::SetCompletionNotice(std::function<void()> notice)
{
    completionNotice_ = std::move(notice);
}

void ThreadedTaskQueue::Start()
{
    if (thread_)
        return;
    // Reset here so that a queue stopped earlier can be started again.
    stop_ = false;
    thread_ = std::make_unique<std::thread>([this] { TaskProcessor(); });
}

void ThreadedTaskQueue::Stop()
{
    {
        std::lock_guard<std::mutex> guard(wakeLock_);
        // Set under wakeLock_, so a worker about to wait either sees it or is woken by the notify.
        stop_.exchange(true);
    }
    wake_.notify_all();
    if (thread_) {
        thread_->join();
        thread_.reset();
    }
}

bool ThreadedTaskQueue::ProcessOne()
{
    std::shared_ptr<TaskPair> pair;
    {
        std::lock_guard<std::recursive_mutex> guard(tasksLock_);
        if (tasks_.empty())
            return false;
        pair = std::move(tasks_.front());
        // The pair is popped before its task runs, so a task that throws is never filed as
        // completed and its completion never runs.
        tasks_.pop_front();
    }
    if (pair->task)
        pair->task();
    {
        std::lock_guard<std::recursive_mutex> guard(completedLock_);
        completed_.push_back(std::move(pair));
    }
    if (completionNotice_)
        completionNotice_();
    return true;
}

bool ThreadedTaskQueue::ProcessCompleted(int maximum)
{
    for (int i = 0; i < maximum; ++i) {
        std::shared_ptr<TaskPair> pair;
        {
            std::lock_guard<std::recursive_mutex> guard(completedLock_);
            if (completed_.empty())
                return false;
            pair = std::move(completed_.front());
            completed_.pop_front();
        }
        if (pair->completion)
            pair->completion();
    }
    std::lock_guard<std::recursive_mutex> guard(completedLock_);
    return !completed_.empty();
}

void ThreadedTaskQueue::TaskProcessor()
{
    while (!stop_) {
        auto pause = kIdlePause;
        try {
            while (!stop_ && ProcessOne()) {
            }
        } catch (const std::exception& e) {
            TidewellLogger::instance().logException(e, "src/data/ThreadedTaskQueue", "TaskProcessor", 75);
            pause = kPauseAfterFailure;
        } catch (...) {
            TidewellLogger::instance().logUnknownException("src/data/ThreadedTaskQueue", "TaskProcessor", 75);
            pause = kPauseAfterFailure;
        }
        Pause(pause);
    }
}

void ThreadedTaskQueue::Pause(std::chrono::milliseconds period)
{
    std::unique_lock<std::mutex> guard(wakeLock_);
    // After a failure the pause is kept whole; when idle, a new task ends it.
    const bool idle = period == kIdlePause;
    wake_.wait_for(guard, period, [this, idle] { return stop_.load() || (idle && posted_); });
    // Cleared once per pause. A post made while tasks were running ends the next idle pause at
    // once, which costs one extra empty round.
    posted_ = false;
}

} // namespace quanvel
