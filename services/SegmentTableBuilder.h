#pragma once

#include <array>
#include <vector>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include "NumberPlan.h"

class QIODevice;

// Turns a table of segments (one a line: num,province,city,carrier, CSV with a header line) into
// the segment database "sms.db" and its region outline "sms.dat". This is the one place that
// knows how place names are written there: short names without administrative suffixes (广东,
// 深圳), a municipality as its own single city (北京 under 北京), autonomous prefectures without
// their suffix and peoples (大理白族自治州 -> 大理), and a city name that two provinces share, or
// that another province bears, prefixed with its province (青海海南). Provinces and their cities
// sort by their GBK bytes. The libphonenumber build feeds its rows through here too, with the
// whole place in the province column ("广东省深圳市"), as that data writes it.
//
// Every line is checked and every fault reported with its line number; any error means nothing
// may be written. Segments outside every valid block are skipped with a warning, and so is a
// carrier other than the numbering plan's for the block.
class SegmentTableBuilder
{
public:
    enum class Encoding { Utf8, Gbk };

    struct Metadata
    {
        QString source; // where the data comes from
        QString date;   // how fresh it is
        QString tool;   // what built it
    };

    // A fault or warning; line 0 is about the table as a whole.
    struct Message
    {
        qint64 line;
        QString text;
    };

    // Larger tables are refused unread; a line longer than this is a fault of its own.
    static constexpr qint64 maxTableSize = 512LL * 1024 * 1024;
    static constexpr int maxLineLength = 4096;
    // Longer place names are faults: they would not fit the region tree.
    static constexpr int maxNameLength = 40;
    // How many faults, and examples of each warning, are kept for the report.
    static constexpr int maxReported = 30;
    static constexpr int maxExamples = 5;
    // The outline is stored in the database too up to this size in GBK (half as much again as
    // UTF-8, under the 64 KB a reader takes); a larger one is only in sms.dat.
    static constexpr int maxStoredOutline = 40 * 1024;

    SegmentTableBuilder();

    // Reads the table from a file or a device, line by line. False only when it cannot be read
    // at all (the reason is then the one error); faults in lines are counted as errors.
    bool readTable(const QString& path, Encoding encoding);
    bool readTable(QIODevice& device, Encoding encoding);

    // One row, fields as the table holds them (surrounding blanks are ignored). line names it
    // in the messages.
    void addRow(qint64 line, const QString& num, const QString& province, const QString& city,
                const QString& carrier);

    // Applies the clash rule and builds the outline; false when the table has any error.
    bool finish();

    // Writes sms.db and sms.dat into folder, each under a temporary name renamed into place
    // once both are whole. Only after finish() returned true. False with the reason.
    bool write(const QString& folder, const Metadata& metadata, QString* reason) const;

    // The faults (at most maxReported) and how many there were in all.
    const std::vector<Message>& errors() const { return m_errors; }
    qint64 errorCount() const { return m_errorCount; }
    // The warnings, each with its count and first lines.
    QStringList warnings() const;

    int segmentCount() const { return m_rowCount; }
    int provinceCount() const { return m_provinceCount; }
    int cityCount() const { return m_cityCount; }
    int renamedCount() const { return m_renamedCount; }
    qint64 skippedCount() const { return m_skipped.count; }

    // The outline as written to sms.dat (GBK, CR LF), after finish().
    const QByteArray& outline() const { return m_outline; }

    // The place names as the files hold them, for a province field and a city field as a
    // table gives them (the province field may hold the whole place: "广东省深圳市"). False
    // with the fault in reason when the province is none of China's, or a name is missing.
    static bool placeOf(const QString& provinceField, const QString& cityField, QString* province,
                        QString* city, QString* reason);

    // The carrier a table's text names: 移动, 中国移动, mobile, 移动虚拟 (a virtual operator
    // on 中国移动's network), ...; NoCarrier when it names none or several.
    static NumberPlan::Carrier carrierNamed(const QString& text);

private:
    struct Row
    {
        qint32 place = -1; // index in m_places; -1: no row for this segment
        qint32 line = 0;
        qint8 carrier = 0;
    };
    struct Place
    {
        QString province;
        QString city;
        QString shown; // the city as written, after the clash rule
    };
    struct Tally
    {
        qint64 count = 0;
        QList<qint64> lines;
        void add(qint64 line)
        {
            if (lines.size() < maxExamples)
                lines.append(line);
            ++count;
        }
    };

    void error(qint64 line, const QString& text);
    void addLine(qint64 line, const QByteArray& bytes, Encoding encoding);
    int placeIndex(const QString& province, const QString& city, QString* reason);
    bool validSegment(int index) const;

    // One slot per segment 1000000..1999999.
    std::vector<Row> m_rows;
    QVector<Place> m_places;
    QHash<QString, int> m_placeOfFields; // raw "province\x1fcity" -> place, or -1 - fault
    QStringList m_placeFaults;
    QHash<QString, int> m_placeIndex; // "province\x1fcity" -> index
    QHash<QString, int> m_carrierOfText;
    // Whether a segment may be in the data: valid under the current plan or the classic
    // pattern, by its 2nd to 4th digits; and the allocation's carrier of each such prefix.
    std::array<bool, 1000> m_valid{};
    std::array<signed char, 1000> m_planCarrier{};

    // The header: which fields hold num, province, city, carrier (-1: no carrier column).
    bool m_haveHeader = false;
    std::array<int, 4> m_columns{{0, 1, 2, 3}};

    std::vector<Message> m_errors;
    qint64 m_errorCount = 0;
    Tally m_skipped;
    Tally m_otherCarrier;
    Tally m_duplicates;
    Tally m_headerGuessed;
    int m_rowCount = 0;
    int m_provinceCount = 0;
    int m_cityCount = 0;
    int m_renamedCount = 0;
    bool m_finished = false;
    QByteArray m_outline;
};
