#pragma once

#include <QMap>
#include <QString>

// A worker request: text keys to text values. QMap::value() gives an empty text for an
// absent key, so an absent flag is not "true" and an absent number reads as 0.
using Request = QMap<QString, QString>;
