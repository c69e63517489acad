#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

namespace quanvel {
namespace acoustics {

// The jobs of one plan generation. Every job keeps a share of the group in its
// function object; once the group is closed, it is gone when the pool has
// destroyed the last of those jobs (run, cancelled or dropped unrun). Lets a
// cancellation wait for exactly the jobs it cancelled, not for newer ones.
class JobGroup
{
public:
    JobGroup() : state_(std::make_shared<State>()), share_(std::make_shared<Share>(state_)) {}

    // What a job of this group holds.
    std::shared_ptr<const void> share() const { return share_; }

    // No further jobs join; the group is gone once the jobs let go.
    void close() { share_.reset(); }

    bool gone() const
    {
        std::lock_guard<std::mutex> guard(state_->lock);
        return state_->gone;
    }

    void waitUntilGone() const
    {
        std::unique_lock<std::mutex> guard(state_->lock);
        state_->changed.wait(guard, [this] { return state_->gone; });
    }

private:
    struct State
    {
        std::mutex lock;
        std::condition_variable changed;
        bool gone = false;
    };

    struct Share
    {
        explicit Share(std::shared_ptr<State> s) : state(std::move(s)) {}
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;
        ~Share()
        {
            {
                std::lock_guard<std::mutex> guard(state->lock);
                state->gone = true;
            }
            state->changed.notify_all();
        }
        const std::shared_ptr<State> state;
    };

    std::shared_ptr<State> state_;
    std::shared_ptr<Share> share_;
};

} // namespace acoustics
} // namespace quanvel
