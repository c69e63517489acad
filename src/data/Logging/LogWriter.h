#pragma once

#include "src/data/Logging/ILogEventListener.h"
#include "src/data/Logging/LogLevel.h"
#include "src/data/Logging/LogRecord.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class QFile;

namespace quanvel {

// The log core: accepts messages from any thread and writes them, in the order
// they were accepted, on one background thread to the log file, the console
// echo and the listener.
//
// Callers only ever wait for the queue lock, which is held for a push or a pop,
// never while a line is written: the outputs have a lock of their own.
class LogWriter
{
public:
    // The process-wide writer, created on first call.
    static LogWriter& instance();

    LogWriter();
    ~LogWriter();
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    // Queues the text (UTF-8) at the level. False when it was dropped: a null
    // text, a level below the minimum, or logging switched off (minimum 0).
    bool enqueue(int level, const char* text);

    // Closes the open file and, for a non-null folder, opens a new file named
    // after the current local time there ("" means the working folder).
    void openFile(const char* folder);

    void setMinimumLevel(int level);
    void setConsoleEcho(bool echo);
    void setListener(ILogEventListener* listener);
    // Detaches the listener only if it is the one attached.
    void detachListener(ILogEventListener* listener);

    int minimumLevel() const { return m_minimumLevel.load(); }
    bool isFileOpen() const;
    // Folder with trailing separator and full name of the open file; empty when none.
    std::string folder() const;
    std::string path() const;

    // Waits until every accepted record has been written; false on timeout.
    bool waitUntilWritten(std::chrono::milliseconds timeout);

    // The process-wide writer while it exists, else null (during exit).
    static LogWriter* existingInstance();

private:
    void run();
    void write(const LogRecord& record);

    std::atomic<int> m_minimumLevel{LogLevel::Error};
    std::atomic<ILogEventListener*> m_listener{nullptr};

    // Guarded by m_queueMutex.
    mutable std::mutex m_queueMutex;
    std::condition_variable m_wake;
    std::condition_variable m_drained;
    std::deque<std::unique_ptr<LogRecord>> m_queue;
    bool m_running = true;
    bool m_writing = false;

    // Guarded by m_outputMutex.
    mutable std::mutex m_outputMutex;
    bool m_consoleEcho = false;
    std::string m_folder;
    std::string m_path;
    std::unique_ptr<QFile> m_file;

    std::thread m_thread;
};

} // namespace quanvel
