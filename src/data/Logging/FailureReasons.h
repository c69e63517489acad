#pragma once

#include <QStringList>

namespace quanvel {

// Keeps the texts logged at error level on the creating thread while it
// exists, whatever the log's level and outputs, so that a command that failed
// can tell the user why instead of leaving the reasons in the log file alone.
// Collectors nest: each one sees the errors logged during its own life.
class FailureReasons
{
public:
    FailureReasons();
    ~FailureReasons();
    FailureReasons(const FailureReasons&) = delete;
    FailureReasons& operator=(const FailureReasons&) = delete;

    const QStringList& texts() const { return texts_; }

    // Called by the logger for every line logged on this thread.
    static void record(int level, const QString& text);
    static void record(int level, const char* text);

private:
    FailureReasons* outer_;
    QStringList texts_;
};

} // namespace quanvel
