#pragma once

#include <IceUtil/RecMutex.h>

#include "NumberList.h"

// The workbench's two lists and the lock that guards them. The window owns one and
// registers it; workers reach it through workbench() and write back under the lock.
class NumberLists
{
public:
    NumberLists() = default;
    NumberLists(const NumberLists&) = delete;
    NumberLists& operator=(const NumberLists&) = delete;

    // Hold this while reading or changing source or destination.
    IceUtil::RecMutex mutex;
    NumberList source;
    NumberList destination;

    // The process-wide reference to the workbench's lists; null when there is no window.
    static NumberLists* workbench();
    static void setWorkbench(NumberLists* lists);
};
