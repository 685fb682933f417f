#pragma once

#include <QMap>
#include <QString>

// A worker request in its written form: text keys to text values ("FunName" names the
// operation). QMap::value() gives an empty text for an absent key, so an absent flag is not
// "true" and an absent number reads as 0. WorkRequest::fromMap() is the one place that reads it.
using Request = QMap<QString, QString>;
