#include "ReplyBudget.h"

#include <algorithm>

// One connection's share: the reply booked to it, and how much of it is not yet reported sent.
// Ice frees a reply's buffer only once all of it is sent, so the booking ends only then. Until
// the first bytes go out the dispatch also holds the servant's copy of the content: twice the
// size is booked until then.
class ReplyBudget::Connection : public Ice::Instrumentation::ConnectionObserver
{
public:
    Connection(const ReplyBudgetPtr& budget, const std::string& key) : m_budget(budget), m_key(key)
    {
    }

    void attach() override { m_budget->opened(this); }
    void detach() override { m_budget->closed(this); }
    void failed(const std::string&) override {}
    void sentBytes(Ice::Int num) override
    {
        if (num > 0)
            m_budget->sent(this, static_cast<std::uint64_t>(num));
    }
    void receivedBytes(Ice::Int) override {}

    const std::string& key() const { return m_key; }
    // Guarded by the budget's mutex.
    std::uint64_t booked = 0;
    std::uint64_t reply = 0;
    std::uint64_t unsent = 0;

private:
    ReplyBudgetPtr m_budget;
    std::string m_key;
};

ReplyBudget::ReplyBudget(std::uint64_t limit, std::chrono::milliseconds wait)
    : m_limit(limit), m_wait(wait)
{
}

std::string ReplyBudget::key(const Ice::ConnectionInfoPtr& info)
{
    for (Ice::ConnectionInfoPtr layer = info; layer; layer = layer->underlying) {
        const Ice::IPConnectionInfoPtr ip = Ice::IPConnectionInfoPtr::dynamicCast(layer);
        if (ip)
            return ip->localAddress + ":" + std::to_string(ip->localPort) + "-" +
                   ip->remoteAddress + ":" + std::to_string(ip->remotePort);
    }
    return std::string();
}

bool ReplyBudget::reserve(const Ice::Current& current, std::uint64_t size)
{
    if (!current.con)
        return true;
    const std::string name = key(current.con->getInfo());
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto found = m_connections.find(name);
    // Not watched (another transport): nothing to book it to.
    if (found == m_connections.end())
        return true;
    Connection* const connection = found->second;
    const auto fits = [&] {
        if (connection->booked > 0)
            return false;
        // A reply larger than the whole budget still goes, alone.
        return size <= smallReply || m_booked == 0 || m_booked + 2 * size <= m_limit;
    };
    if (!m_freed.wait_for(lock, m_wait, fits))
        return false;
    // The connection may have closed while this waited.
    const auto still = m_connections.find(name);
    if (still == m_connections.end() || still->second != connection)
        return true;
    connection->booked = 2 * size;
    connection->reply = size;
    connection->unsent = size;
    m_booked += 2 * size;
    return true;
}

std::uint64_t ReplyBudget::booked()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_booked;
}

void ReplyBudget::opened(Connection* connection)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_connections[connection->key()] = connection;
}

void ReplyBudget::sent(Connection* connection, std::uint64_t bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (connection->booked == 0)
        return;
    if (connection->booked > connection->reply) {
        m_booked -= connection->booked - connection->reply;
        connection->booked = connection->reply;
        m_freed.notify_all();
    }
    connection->unsent -= std::min(connection->unsent, bytes);
    if (connection->unsent > 0)
        return;
    m_booked -= connection->booked;
    connection->booked = 0;
    m_freed.notify_all();
}

void ReplyBudget::closed(Connection* connection)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_booked -= connection->booked;
    connection->booked = 0;
    connection->reply = 0;
    connection->unsent = 0;
    const auto found = m_connections.find(connection->key());
    if (found != m_connections.end() && found->second == connection)
        m_connections.erase(found);
    m_freed.notify_all();
}

Ice::Instrumentation::ObserverPtr
ReplyBudget::getConnectionEstablishmentObserver(const Ice::EndpointPtr&, const std::string&)
{
    return nullptr;
}

Ice::Instrumentation::ObserverPtr ReplyBudget::getEndpointLookupObserver(const Ice::EndpointPtr&)
{
    return nullptr;
}

Ice::Instrumentation::ConnectionObserverPtr
ReplyBudget::getConnectionObserver(const Ice::ConnectionInfoPtr& info, const Ice::EndpointPtr&,
                                   Ice::Instrumentation::ConnectionState,
                                   const Ice::Instrumentation::ConnectionObserverPtr& old)
{
    // The same observer through every state change of a connection.
    if (old)
        return old;
    if (!info || !info->incoming)
        return nullptr;
    const std::string name = key(info);
    if (name.empty())
        return nullptr;
    return new Connection(this, name);
}

Ice::Instrumentation::ThreadObserverPtr
ReplyBudget::getThreadObserver(const std::string&, const std::string&,
                               Ice::Instrumentation::ThreadState,
                               const Ice::Instrumentation::ThreadObserverPtr&)
{
    return nullptr;
}

Ice::Instrumentation::InvocationObserverPtr
ReplyBudget::getInvocationObserver(const Ice::ObjectPrx&, const std::string&, const Ice::Context&)
{
    return nullptr;
}

Ice::Instrumentation::DispatchObserverPtr ReplyBudget::getDispatchObserver(const Ice::Current&,
                                                                           Ice::Int)
{
    return nullptr;
}

void ReplyBudget::setObserverUpdater(const Ice::Instrumentation::ObserverUpdaterPtr&) {}
