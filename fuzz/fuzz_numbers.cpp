// Whole-line import and running-text extraction over raw bytes (GBK and not), under both
// numbering plans: the byte scanner finds what decoding and the text rules find, the classic
// extraction what the plain QRegExp finds, and the compact list gives back every entry.
#include <QRegExp>

#include "FuzzSupport.h"
#include "Gbk.h"
#include "ImportOps.h"
#include "NumberList.h"
#include "NumberPatterns.h"

using FuzzSupport::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::application();
    const QByteArray input = FuzzSupport::bytes(data, size);
    const QString text = Gbk::decode(input);
    for (const Plan plan : {Plan::Classic, Plan::Current}) {
        const QStringList lines = ImportOps::importWholeLines(text, plan).toStringList();
        check(ImportOps::importBytes(input, false, plan) == lines,
              "byte import equals text import");
        const QStringList found = ImportOps::extractNumbers(text, plan).toStringList();
        check(ImportOps::importBytes(input, true, plan) == found,
              "byte extraction equals text extraction");
        for (const QString& number : found)
            check(NumberPatterns::isValidNumber(number, plan), "every number found is valid");
    }
    // The classic extraction is the pattern's own search.
    QRegExp search(NumberPatterns::numberSearch);
    QStringList expected;
    for (int pos = search.indexIn(text); pos != -1; pos = search.indexIn(text, pos + 11))
        expected << search.cap(0);
    check(ImportOps::extractNumbers(text) == expected, "classic extraction equals QRegExp");
    // Any text survives the compact list: plain numbers and side entries alike.
    const QStringList entries = text.split(QLatin1Char('\n'));
    NumberList list(entries);
    check(list == entries, "the compact list round-trips every entry");
    return 0;
}
