#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace quanvel {

// Runs tasks on one worker thread, in posting order, and keeps each finished
// task's completion until the owner collects it on its own thread (the map
// adapter does so from its poll on the user-interface thread). A pair with no
// task completes after every pair posted before it.
class ThreadedTaskQueue
{
public:
    struct TaskPair
    {
        std::function<void()> task;
        std::function<void()> completion;
    };

    ThreadedTaskQueue() = default;
    // Stops the worker; pairs still waiting are dropped unrun.
    virtual ~ThreadedTaskQueue();
    ThreadedTaskQueue(const ThreadedTaskQueue&) = delete;
    ThreadedTaskQueue& operator=(const ThreadedTaskQueue&) = delete;

    // From any thread. Either callable may be empty.
    void Post(std::function<void()> task, std::function<void()> completion);

    // Starts the worker unless it runs. Failing to make a thread throws std::system_error.
    void Start();
    // Stops and joins the worker; waits for a running task. Again: nothing.
    void Stop();

    // Runs the oldest waiting task, if any, and files it as completed; false
    // when none was waiting. No lock is held while the task runs.
    virtual bool ProcessOne();

    // Runs up to maximum completions, oldest first, on the calling thread,
    // with no lock held (a completion may post). Empty ones count too.
    // True when completions are still waiting afterwards.
    bool ProcessCompleted(int maximum);

    // Called on the worker each time a task has been filed as completed, so
    // that the owner can collect it without waiting for its next round. Set
    // before Start, or while no task is posted.
    void SetCompletionNotice(std::function<void()> notice);

private:
    void TaskProcessor();
    // Sleeps for the period or until Stop.
    void Pause(std::chrono::milliseconds period);

    std::atomic<bool> stop_{false};
    std::unique_ptr<std::thread> thread_;

    std::recursive_mutex tasksLock_;
    std::deque<std::shared_ptr<TaskPair>> tasks_;
    std::recursive_mutex completedLock_;
    std::deque<std::shared_ptr<TaskPair>> completed_;

    std::mutex wakeLock_;
    std::condition_variable wake_;
    // A task posted while the worker pauses: it runs at once.
    bool posted_ = false;
    std::function<void()> completionNotice_;
};

} // namespace quanvel
