#include "CreateProcessThread.h"

CreateProcessThread::CreateProcessThread(int intervalMs, QObject* parent)
    : QThread(parent), m_intervalMs(intervalMs)
{
}

CreateProcessThread::~CreateProcessThread()
{
    // The loop's last act is to release this mutex. Taking it once more orders everything the
    // loop did before the object's memory is reused, also for race checkers that cannot see
    // QThread::wait.
    std::lock_guard<std::mutex> lock(m_mutex);
}

void CreateProcessThread::stop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
    m_wake.notify_all();
}

void CreateProcessThread::run()
{
    int n = 0;
    for (;;) {
        if (n == 99)
            n = 89;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop)
                return;
        }
        emit setProcess(n);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wake.wait_for(lock, std::chrono::milliseconds(m_intervalMs), [this] { return m_stop; });
        ++n;
    }
}
