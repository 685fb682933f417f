#pragma once

#include <vector>

#include "NumberList.h"

// The states of the workbench's two lists after each change, for undo and redo. A state holds
// snapshots, which share storage with the lists and with each other, so a step costs only the
// list it changed. The history keeps at most maxSteps states and about maxBytes of list storage,
// dropping the oldest first; the current state always stays.
class UndoHistory
{
public:
    struct State
    {
        NumberList source;
        NumberList destination;
    };

    explicit UndoHistory(int maxSteps = 50, qint64 maxBytes = qint64(1) << 30);

    // The lists after a change. The same state as the current one is no step; a new step drops
    // the steps that were undone. True when a step was added.
    bool record(const NumberList& source, const NumberList& destination);

    bool canUndo() const { return m_current > 0; }
    bool canRedo() const { return m_current + 1 < int(m_states.size()); }
    // Moves one step back or forward and gives the state to put into the lists.
    const State& undo();
    const State& redo();
    const State& current() const { return m_states[size_t(m_current)]; }

    int steps() const { return int(m_states.size()); }
    // True once older states were dropped to keep within the limits: an undo that finds no step
    // then means the step is gone, not that there never was one.
    bool dropped() const { return m_dropped; }
    // The list storage the history holds, each shared storage counted once.
    qint64 bytes() const;

private:
    static bool same(const NumberList& a, const NumberList& b);
    void trim();

    std::vector<State> m_states;
    int m_current = -1;
    bool m_dropped = false;
    int m_maxSteps;
    qint64 m_maxBytes;
};
