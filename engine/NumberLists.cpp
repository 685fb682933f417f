/*
 * Guards the source and destination lists with one recursive mutex. Each read returns a copy that
 * shares storage, and each change, including an update callback that spans both lists, runs while
 * the mutex is held.
 */
#include "NumberLists.h"

namespace {
using Lock = std::lock_guard<std::recursive_mutex>;
} // namespace

NumberList NumberLists::snapshot(Which which) const
{
    Lock lock(m_mutex);
    return list(which);
}

int NumberLists::size(Which which) const
{
    Lock lock(m_mutex);
    return list(which).size();
}

void NumberLists::replace(Which which, const NumberList& fresh)
{
    // The replaced list is freed after the lock is released.
    NumberList old = fresh;
    Lock lock(m_mutex);
    list(which).swap(old);
}

void NumberLists::append(Which which, const NumberList& numbers)
{
    Lock lock(m_mutex);
    list(which).append(numbers);
}

void NumberLists::update(
    const std::function<void(NumberList& source, NumberList& destination)>& change)
{
    Lock lock(m_mutex);
    change(m_source, m_destination);
}
