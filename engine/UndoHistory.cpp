#include "UndoHistory.h"

#include <unordered_set>

UndoHistory::UndoHistory(int maxSteps, qint64 maxBytes)
    : m_maxSteps(maxSteps < 1 ? 1 : maxSteps), m_maxBytes(maxBytes)
{
}

bool UndoHistory::same(const NumberList& a, const NumberList& b)
{
    // A changed list no longer shares storage with the state that holds it: the history keeps
    // a copy, so every change detaches.
    return a.storage() == b.storage() || (a.isEmpty() && b.isEmpty());
}

bool UndoHistory::record(const NumberList& source, const NumberList& destination)
{
    if (m_current >= 0 && same(source, current().source) &&
        same(destination, current().destination))
        return false;
    m_states.resize(size_t(m_current + 1));
    m_states.push_back({source, destination});
    m_current = int(m_states.size()) - 1;
    trim();
    return true;
}

const UndoHistory::State& UndoHistory::undo()
{
    if (canUndo())
        --m_current;
    return current();
}

const UndoHistory::State& UndoHistory::redo()
{
    if (canRedo())
        ++m_current;
    return current();
}

qint64 UndoHistory::bytes() const
{
    std::unordered_set<const void*> seen;
    qint64 total = 0;
    for (const State& state : m_states) {
        for (const NumberList* list : {&state.source, &state.destination}) {
            if (seen.insert(list->storage()).second)
                total += list->storageBytes();
        }
    }
    return total;
}

void UndoHistory::trim()
{
    // Oldest first, never the current state (always the newest here).
    while (m_current > 0 && (int(m_states.size()) > m_maxSteps || bytes() > m_maxBytes)) {
        m_states.erase(m_states.begin());
        --m_current;
        m_dropped = true;
    }
}
