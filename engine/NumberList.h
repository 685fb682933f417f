#pragma once

#include <QStringList>

// One name for the list type everywhere, so its storage can change without touching callers.
using NumberList = QStringList;
