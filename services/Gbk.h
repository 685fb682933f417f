#pragma once

#include <QByteArray>
#include <QString>

// The one place where the system converts 8-bit text: file contents, keyword files,
// announcement texts, INI values, page bodies. File names stay QString.
namespace Gbk {

QString decode(const QByteArray& bytes);
QByteArray encode(const QString& text);

} // namespace Gbk
