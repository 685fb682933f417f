#pragma once

#include <atomic>

#include <QHash>
#include <QString>
#include <QStringList>

#include "FileFormat.h"
#include "NumberList.h"
#include "NumberPlan.h"

// The exports: a list written to number files all at once, by carrier, by area, in batches,
// by repeat count or by prefix. Every file goes through NumberFile::saveNumberList, which adds
// "_" + count + "条.txt" to the name ("条.xlsx" for a workbook: format decides for every file
// of an export). An export stopped part way (stop set) puts none of its files in place.
namespace ExportOps {

// The files an export wrote and those it could not write, as full names.
struct Written
{
    QStringList files;
    QStringList failed;
};

// "ExportAll": the whole list as path.
void exportAll(const NumberList& list, const QString& path, Written& written,
               FileFormat format = FileFormat::Text, const std::atomic<bool>* stop = nullptr);

// "ExportSP": 中国移动 (the export pattern, with 183), then 中国联通, then 中国电信 taken out of
// the list, saved as path + "_联通号码", "_电信号码", "_移动号码" in that order; what matches no
// carrier stays in the list. Under the current plan each block's carrier today decides, and
// 中国广电's numbers follow as path + "_广电号码".
void exportSP(NumberList& list, const QString& path, Written& written, Plan plan = Plan::Classic,
              FileFormat format = FileFormat::Text, const std::atomic<bool>* stop = nullptr);

// "ExportByArea": each entry under the area its first seven characters have in areas ("其他"
// when none), one file path + "-" + area per area in ascending order of the name.
void exportByArea(const NumberList& list, const QString& path, const QHash<QString, QString>& areas,
                  Written& written, FileFormat format = FileFormat::Text,
                  const std::atomic<bool>* stop = nullptr);

// An area name from the segment database becomes part of a file name: one that could reach
// another folder, name the folder itself, carry control characters or run past a sane length is
// not used (export by area files its numbers under "其他" instead).
bool usableAreaName(const QString& name);

// "ExportByBatch": batches of maxCount as path + "[" + n + "_" + i + "]" when isAuto, otherwise
// the first maxCount as path + "[" + n + "]". A count below 1 writes nothing.
void exportByBatch(const NumberList& list, const QString& path, int maxCount, bool isAuto,
                   Written& written, FileFormat format = FileFormat::Text,
                   const std::atomic<bool>* stop = nullptr);

// "ExportByRepeat": sorts the list, then the distinct numbers that occur k times as
// path + "-重复" + k + "次", for each k in ascending order.
void exportByRepeat(NumberList& list, const QString& path, Written& written,
                    FileFormat format = FileFormat::Text, const std::atomic<bool>* stop = nullptr);

// "ExportBySeg": each entry under its first nIndex characters (the whole entry when nIndex is
// negative or beyond its length, nothing when it is 0), one file path + "-" + prefix per prefix
// in ascending order.
void exportBySeg(const NumberList& list, const QString& path, int nIndex, Written& written,
                 FileFormat format = FileFormat::Text, const std::atomic<bool>* stop = nullptr);

// nIndex as the request carries it: text that is not a number reads as 0.
int prefixLength(const QString& nIndex);

} // namespace ExportOps
