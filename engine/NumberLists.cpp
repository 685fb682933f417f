#include "NumberLists.h"

#include <atomic>

namespace {
std::atomic<NumberLists*> g_workbench{nullptr};
}

NumberLists* NumberLists::workbench()
{
    return g_workbench.load();
}

void NumberLists::setWorkbench(NumberLists* lists)
{
    g_workbench.store(lists);
}
