/*
 * One background thread, started by the constructor, pops records from a queue guarded by
 * m_queueMutex and writes each one to the console, the file and the listener under m_outputMutex.
 * Producers take only the queue lock, so a slow disk or listener delays only the writer thread.
 * The destructor stops that thread only once the queue is empty, then closes the file. m_writing
 * makes a record that has been popped but not yet written still count as pending for
 * waitUntilWritten.
 */
#include "src/data/Logging/LogWriter.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QString>

#include <cstdio>

namespace quanvel {

namespace {
// Set while the process-wide writer exists, so that objects destroyed at exit
// can tell whether it is still there.
std::atomic<LogWriter*> g_processWriter{nullptr};

// Several starts within one second must not share (and truncate) one file.
constexpr int kMaxNameAttempts = 1000;
} // namespace

LogWriter& LogWriter::instance()
{
    static LogWriter writer;
    // Runs once, after the writer has been constructed, and publishes its address for
    // existingInstance.
    static const bool registered = [] {
        g_processWriter.store(&writer);
        return true;
    }();
    (void)registered;
    return writer;
}

LogWriter* LogWriter::existingInstance()
{
    return g_processWriter.load();
}

LogWriter::LogWriter()
{
    m_thread = std::thread(&LogWriter::run, this);
}

LogWriter::~LogWriter()
{
    LogWriter* self = this;
    // Clears the global only if it points at this object, so destroying any other LogWriter leaves
    // the process writer published.
    g_processWriter.compare_exchange_strong(self, nullptr);
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        // Changed under the queue lock, so the thread cannot check the predicate, miss the change
        // and then sleep forever.
        m_running = false;
    }
    m_wake.notify_all();
    // run returns only when the queue is empty, so every record accepted before destruction is
    // written before join returns.
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard<std::mutex> lock(m_outputMutex);
    m_file.reset();
}

bool LogWriter::enqueue(int level, const char* text)
{
    // Read without a lock, so a setMinimumLevel call affects only later calls. With minimum 3,
    // level 2 is dropped and level 4 is queued.
    const int minimum = m_minimumLevel.load();
    if (text == nullptr || minimum == LogLevel::Off || level < minimum)
        return false;
    // The record, and with it its timestamp, is made before the lock is taken, so the lock is held
    // only for the push.
    auto record = std::make_unique<LogRecord>(level, text);
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queue.push_back(std::move(record));
    }
    m_wake.notify_one();
    return true;
}

void LogWriter::run()
{
    for (;;) {
        std::unique_ptr<LogRecord> record;
        {
            std::unique_lock<std::mutex> lock(m_queueMutex);
            m_wake.wait(lock, [this] { return !m_queue.empty() || !m_running; });
            // The predicate lets the wait end on an empty queue only once m_running is false.
            if (m_queue.empty())
                return; // stopped, and everything queued has been written
            record = std::move(m_queue.front());
            m_queue.pop_front();
            // Set under the same lock as the pop, so waitUntilWritten never sees an empty queue
            // while a record is still being written.
            m_writing = true;
        }
        // Written outside the queue lock, so producers can keep queueing meanwhile.
        write(*record);
        record.reset();
        {
            std::lock_guard<std::mutex> lock(m_queueMutex);
            m_writing = false;
        }
        m_drained.notify_all();
    }
}

void LogWriter::write(const LogRecord& record)
{
    const std::string line = record.line();
    std::lock_guard<std::mutex> lock(m_outputMutex);
    if (m_consoleEcho) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    if (m_file) {
        m_file->write(line.data(), static_cast<qint64>(line.size()));
        m_file->write("\n", 1);
        m_file->flush();
    }
    // The listener runs with the output lock held, so it must not call openFile, setConsoleEcho,
    // setListener, detachListener, isFileOpen, folder or path: std::mutex is not recursive.
    if (ILogEventListener* listener = m_listener.load())
        listener->onLogEvent(line.c_str());
}

void LogWriter::openFile(const char* folder)
{
    std::lock_guard<std::mutex> lock(m_outputMutex);
    m_file.reset();
    m_folder.clear();
    m_path.clear();
    if (folder == nullptr)
        return;

    // An empty folder becomes "./", and a missing separator is added: "logs" becomes "logs/".
    std::string dir = folder;
    if (dir.empty())
        dir = "./";
    else if (dir.back() != '/' && dir.back() != '\\')
        dir += '/';
    m_folder = dir;

    // Western digits whatever the system locale, as in the lines themselves.
    const QString stem = QString::fromUtf8(dir.c_str()) + QStringLiteral("PyxoDesignTool_")
        + QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("yyyy_MM_dd_HH_mm_ss"));
    // Tries stem.log first, then stem_2.log up to stem_1000.log; NewOnly makes open fail when the
    // name is taken, so no existing log is truncated.
    for (int attempt = 1; attempt <= kMaxNameAttempts; ++attempt) {
        const QString name = attempt == 1
            ? stem + QStringLiteral(".log")
            : stem + QStringLiteral("_%1.log").arg(attempt);
        auto file = std::make_unique<QFile>(name);
        if (file->open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::NewOnly)) {
            m_file = std::move(file);
            m_path = name.toUtf8().toStdString();
            return;
        }
        // The failed name does not exist, so the cause was not a clash and further numbers would
        // fail as well.
        if (!QFile::exists(name))
            break; // not a name clash: the folder cannot be written
    }
    // With no file opened, folder() and path() both stay empty.
    m_folder.clear();
}

void LogWriter::setMinimumLevel(int level)
{
    m_minimumLevel.store(level);
}

void LogWriter::setConsoleEcho(bool echo)
{
    std::lock_guard<std::mutex> lock(m_outputMutex);
    m_consoleEcho = echo;
}

void LogWriter::setListener(ILogEventListener* listener)
{
    // Taking the output lock means no call into the previous listener is still
    // running when this returns, so the caller may destroy it.
    std::lock_guard<std::mutex> lock(m_outputMutex);
    m_listener.store(listener);
}

void LogWriter::detachListener(ILogEventListener* listener)
{
    std::lock_guard<std::mutex> lock(m_outputMutex);
    // compare_exchange takes its expected value by reference, so only the local copy of the
    // parameter can change.
    m_listener.compare_exchange_strong(listener, nullptr);
}

bool LogWriter::isFileOpen() const
{
    std::lock_guard<std::mutex> lock(m_outputMutex);
    return m_file != nullptr;
}

std::string LogWriter::folder() const
{
    std::lock_guard<std::mutex> lock(m_outputMutex);
    return m_folder;
}

std::string LogWriter::path() const
{
    std::lock_guard<std::mutex> lock(m_outputMutex);
    return m_path;
}

bool LogWriter::waitUntilWritten(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    // At the timeout, wait_for returns the predicate's current value, so a queue drained at the
    // last moment still gives true.
    return m_drained.wait_for(lock, timeout, [this] { return m_queue.empty() && !m_writing; });
}

} // namespace quanvel
