#pragma once

// How long the user-interface thread could not answer: a 10 ms timer on it
// records the gap between its ticks, so a gap of 600 ms is an event-loop pass
// (or a run of them without a turn for timers) that held input up that long.
// Also the thread's own processor time over the same span.
#include <QObject>
#include <QTimer>

#include <chrono>
#include <ctime>

namespace quanvel::bench {

// The calling thread's processor time in seconds.
inline double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

class Heartbeat
{
public:
    using Clock = std::chrono::steady_clock;

    struct Figures
    {
        double longestGapMs = 0;
        int gapsOver100 = 0;
        int gapsOver500 = 0;
        double uiCpuSeconds = 0;
    };

    Heartbeat()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    }

    // Begins on the user-interface thread, before the action.
    void start()
    {
        figures_ = {};
        cpuAtStart_ = threadCpuSeconds();
        last_ = Clock::now();
        timer_.start();
    }

    // Ends the span: the gap up to now counts too.
    Figures stop()
    {
        tick();
        timer_.stop();
        figures_.uiCpuSeconds = threadCpuSeconds() - cpuAtStart_;
        return figures_;
    }

private:
    void tick()
    {
        const Clock::time_point now = Clock::now();
        const double gap = std::chrono::duration<double, std::milli>(now - last_).count();
        last_ = now;
        if (gap > figures_.longestGapMs)
            figures_.longestGapMs = gap;
        if (gap > 100.0)
            ++figures_.gapsOver100;
        if (gap > 500.0)
            ++figures_.gapsOver500;
    }

    QTimer timer_;
    Clock::time_point last_;
    double cpuAtStart_ = 0;
    Figures figures_;
};

} // namespace quanvel::bench
