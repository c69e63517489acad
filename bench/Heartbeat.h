#pragma once

// How long the user-interface thread could not answer: a 10 ms timer on it
// records the gap between its ticks, so a gap of 600 ms is an event-loop pass
// (or a run of them without a turn for timers) that held input up that long.
// Also the thread's own processor time over the same span.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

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
        tracing_ = std::getenv("QUANVEL_TRACE_GAPS") != nullptr;
        if (tracing_)
            qApp->installEventFilter(&tracer_);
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
        if (gap > 100.0) {
            ++figures_.gapsOver100;
            if (tracing_)
                tracer_.dump(gap);
        }
        tracer_.events.clear();
        if (gap > 500.0)
            ++figures_.gapsOver500;
    }

    // With QUANVEL_TRACE_GAPS set, each gap over 100 ms is written to the
    // standard error with what filled it: the events delivered meanwhile that
    // ran for more than 3 ms until the next one (receiver's class, event type, ms).
    struct Tracer : QObject
    {
        struct Delivery
        {
            Clock::time_point at;
            const char* receiver;
            int type;
        };
        std::vector<Delivery> events;
        bool eventFilter(QObject* receiver, QEvent* event) override
        {
            events.push_back({Clock::now(), receiver->metaObject()->className(), int(event->type())});
            return false;
        }
        void dump(double gap) const
        {
            std::fprintf(stderr, "gap %.0f ms:", gap);
            for (std::size_t i = 0; i + 1 < events.size(); ++i) {
                const double ms = std::chrono::duration<double, std::milli>(events[i + 1].at - events[i].at).count();
                if (ms > 3.0)
                    std::fprintf(stderr, " [%s %d %.0f]", events[i].receiver, events[i].type, ms);
            }
            std::fprintf(stderr, "\n");
        }
    } tracer_;
    bool tracing_ = false;
    QTimer timer_;
    Clock::time_point last_;
    double cpuAtStart_ = 0;
    Figures figures_;
};

} // namespace quanvel::bench
