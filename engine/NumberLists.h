#pragma once

#include <functional>
#include <mutex>

#include "NumberList.h"

// The workbench's two lists and the lock that guards them. Every read hands out a snapshot
// (copies share storage, so it costs nothing) and every change goes through one of the few
// operations below, under the lock. Nothing else runs while the lock is held.
class NumberLists
{
public:
    enum class Which { Source, Destination };

    NumberLists() = default;
    NumberLists(const NumberLists&) = delete;
    NumberLists& operator=(const NumberLists&) = delete;

    NumberList snapshot(Which which) const;
    int size(Which which) const;
    void replace(Which which, const NumberList& list);
    void append(Which which, const NumberList& numbers);
    // Changes both lists in one step, for changes that touch both (moves, import write-back).
    void update(const std::function<void(NumberList& source, NumberList& destination)>& change);

private:
    NumberList& list(Which which) { return which == Which::Source ? m_source : m_destination; }
    const NumberList& list(Which which) const
    {
        return which == Which::Source ? m_source : m_destination;
    }

    // Recursive: a change may read the lists through this object again.
    mutable std::recursive_mutex m_mutex;
    NumberList m_source;
    NumberList m_destination;
};
