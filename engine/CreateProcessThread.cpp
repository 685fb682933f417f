#include "CreateProcessThread.h"

CreateProcessThread::CreateProcessThread(int intervalMs, QObject* parent)
    : QThread(parent), m_intervalMs(intervalMs)
{
}

void CreateProcessThread::stop()
{
    QMutexLocker locker(&m_mutex);
    m_stop = true;
    m_wake.wakeAll();
}

void CreateProcessThread::run()
{
    int n = 0;
    for (;;) {
        if (n == 99)
            n = 89;
        {
            QMutexLocker locker(&m_mutex);
            if (m_stop)
                return;
        }
        emit setProcess(n);
        QMutexLocker locker(&m_mutex);
        if (!m_stop)
            m_wake.wait(&m_mutex, m_intervalMs);
        ++n;
    }
}
