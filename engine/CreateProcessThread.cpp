#include "CreateProcessThread.h"

CreateProcessThread::CreateProcessThread(int intervalMs, QObject* parent)
    : QThread(parent), m_intervalMs(intervalMs)
{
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
