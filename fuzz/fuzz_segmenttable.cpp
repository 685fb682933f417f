// A vendor's segment table over any bytes, read as UTF-8 and as GBK: the builder never
// crashes, keeps its reports bounded, and what it accepts is a consistent outline whose
// database it can write.
#include <QBuffer>
#include <QDir>

#include "FuzzSupport.h"
#include "SegmentTableBuilder.h"

using FuzzSupport::check;

namespace {

void run(const QByteArray& content, SegmentTableBuilder::Encoding encoding)
{
    SegmentTableBuilder builder;
    QBuffer buffer;
    buffer.setData(content);
    buffer.open(QIODevice::ReadOnly);
    check(builder.readTable(buffer, encoding), "a device that reads is read");
    const bool built = builder.finish();
    check(builder.errors().size() <= size_t(SegmentTableBuilder::maxReported),
          "at most maxReported faults kept");
    check(builder.errorCount() >= qint64(builder.errors().size()), "every fault counted");
    check(built == (builder.errorCount() == 0), "built exactly when faultless");
    if (!built) {
        check(builder.outline().isEmpty(), "no outline from a faulty table");
        return;
    }
    check(builder.segmentCount() > 0, "a built table has segments");
    // The outline: provinces at the margin, their cities four spaces in, CR LF after each.
    const QList<QByteArray> lines = builder.outline().split('\n');
    check(lines.last().isEmpty(), "the outline ends with a line break");
    int provinces = 0, cities = 0;
    for (int i = 0; i + 1 < lines.size(); ++i) {
        check(lines[i].endsWith('\r'), "CR LF");
        if (lines[i].startsWith("    "))
            ++cities;
        else
            ++provinces;
        check(!lines[i].contains('\t'), "no TAB in a name");
    }
    check(provinces == builder.provinceCount() && cities == builder.cityCount(),
          "the outline has every province and city once");
    check(cities >= provinces, "every province has a city");
    QString reason;
    check(builder.write(FuzzSupport::scratchFile(QStringLiteral("out")), {"fuzz", "1", "fuzz"},
                        &reason),
          "a built table is written");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::application();
    const QByteArray content = FuzzSupport::bytes(data, size);
    run(content, SegmentTableBuilder::Encoding::Utf8);
    run(content, SegmentTableBuilder::Encoding::Gbk);
    return 0;
}
