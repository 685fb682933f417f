#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include <Ice/Ice.h>
#include <Ice/Instrumentation.h>

// Bounds the reply bytes Ice holds for clients that have not taken them yet. Ice marshals
// every reply into its connection's own buffer and keeps it until the client has read it all,
// so clients that ask for a large file and never read would each pin a copy. Installed as the
// communicator's observer, it books each reply to its connection and frees it once the
// connection reports all of it sent, or when the connection closes. A reply waits while the
// booked bytes would exceed the limit, or while its own connection still holds an earlier
// reply, and is refused when that lasts longer than the wait.
class ReplyBudget : public Ice::Instrumentation::CommunicatorObserver
{
public:
    static constexpr std::uint64_t defaultLimit = 256 * 1024 * 1024;
    // Replies up to this size never wait for others, only for their own connection.
    static constexpr std::uint64_t smallReply = 64 * 1024;

    ReplyBudget(std::uint64_t limit, std::chrono::milliseconds wait);

    // Books a reply of size bytes to the connection of current; false when it did not fit
    // within the wait.
    bool reserve(const Ice::Current& current, std::uint64_t size);
    // The bytes booked and not yet sent.
    std::uint64_t booked();

    Ice::Instrumentation::ObserverPtr
    getConnectionEstablishmentObserver(const Ice::EndpointPtr&, const std::string&) override;
    Ice::Instrumentation::ObserverPtr getEndpointLookupObserver(const Ice::EndpointPtr&) override;
    Ice::Instrumentation::ConnectionObserverPtr
    getConnectionObserver(const Ice::ConnectionInfoPtr& info, const Ice::EndpointPtr&,
                          Ice::Instrumentation::ConnectionState,
                          const Ice::Instrumentation::ConnectionObserverPtr& old) override;
    Ice::Instrumentation::ThreadObserverPtr
    getThreadObserver(const std::string&, const std::string&, Ice::Instrumentation::ThreadState,
                      const Ice::Instrumentation::ThreadObserverPtr&) override;
    Ice::Instrumentation::InvocationObserverPtr
    getInvocationObserver(const Ice::ObjectPrx&, const std::string&, const Ice::Context&) override;
    Ice::Instrumentation::DispatchObserverPtr getDispatchObserver(const Ice::Current&,
                                                                  Ice::Int) override;
    void setObserverUpdater(const Ice::Instrumentation::ObserverUpdaterPtr&) override;

private:
    class Connection;
    friend class Connection;

    // The connection's addresses, which name it while it is open.
    static std::string key(const Ice::ConnectionInfoPtr& info);
    void opened(Connection* connection);
    void sent(Connection* connection, std::uint64_t bytes);
    void closed(Connection* connection);

    const std::uint64_t m_limit;
    const std::chrono::milliseconds m_wait;
    std::mutex m_mutex;
    std::condition_variable m_freed;
    std::uint64_t m_booked = 0;
    std::map<std::string, Connection*> m_connections;
};

typedef IceUtil::Handle<ReplyBudget> ReplyBudgetPtr;
