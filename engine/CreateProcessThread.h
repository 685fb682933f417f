#pragma once

#include <condition_variable>
#include <mutex>

#include <QThread>

// The progress pacifier of a running request: 0 to 98, then 89 to 98 over and over, one
// value per interval, until stopped. It shows activity, not real progress.
class CreateProcessThread : public QThread
{
    Q_OBJECT
public:
    explicit CreateProcessThread(int intervalMs = 200, QObject* parent = nullptr);
    ~CreateProcessThread() override;

    // Ends the loop; a sleeping ticker wakes at once, so wait() returns promptly.
    void stop();

signals:
    void setProcess(int nPos);

protected:
    void run() override;

private:
    const int m_intervalMs;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
};
