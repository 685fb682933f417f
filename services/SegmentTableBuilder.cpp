/*
 * Turns a CSV table of segments (number, province, city, optional carrier) into the two files the
 * programs read: the database sms.db and the GBK outline sms.dat. readTable cuts its input into
 * lines under size limits, addLine decodes each line and takes the first non-blank one as the
 * header, and addRow checks every data row and stores it in a slot indexed by its segment. finish
 * must follow the last row: it refuses the table if any error was counted, puts the province in
 * front of city names that clash, and builds the outline. write runs only after a successful
 * finish, and any later addRow voids that finish.
 */
#include "SegmentTableBuilder.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTextCodec>
#include <QVector>

#include <sqlite3.h>
#include <unistd.h>

#include "Gbk.h"
#include "NumberPatterns.h"

namespace {

// Segments are the seven-digit numbers 1000000 to 1999999, and a row's slot is its value minus
// firstSegment, so 1391234 goes to slot 391234.
constexpr int firstSegment = 1000000;
constexpr int segmentSlots = 1000000;

// Province-level names as they begin a place, the suffixes each kind may carry, and whether
// the region is a single city of its own (municipalities, Hong Kong, Macau).
struct ProvinceName
{
    QString name;
    // Tried in order after the name, and only the first that begins the rest is cut; an autonomous
    // region lists its full suffix before the bare 自治区, so 广西壮族自治区 and 广西自治区 both leave nothing
    // behind.
    QStringList suffixes;
    // When set, the region's name is also its only city, and the city field is not consulted.
    bool singleCity;
};

std::vector<ProvinceName> makeProvinceTable()
{
    std::vector<ProvinceName> table;
    for (const char* name : {"北京", "天津", "上海", "重庆"})
        table.push_back({QString::fromUtf8(name), {QStringLiteral("市")}, true});
    const std::pair<const char*, const char*> autonomous[] = {{"内蒙古", "自治区"},
                                                              {"广西", "壮族自治区"},
                                                              {"西藏", "自治区"},
                                                              {"宁夏", "回族自治区"},
                                                              {"新疆", "维吾尔自治区"}};
    for (const auto& region : autonomous)
        table.push_back({QString::fromUtf8(region.first),
                         {QString::fromUtf8(region.second), QStringLiteral("自治区")},
                         false});
    for (const char* name : {"河北", "山西", "辽宁", "吉林", "黑龙江", "江苏", "浙江", "安徽",
                             "福建", "江西", "山东", "河南", "湖北",   "湖南", "广东", "海南",
                             "四川", "贵州", "云南", "陕西", "甘肃",   "青海", "台湾"})
        table.push_back({QString::fromUtf8(name), {QStringLiteral("省")}, false});
    for (const char* name : {"香港", "澳门"})
        table.push_back({QString::fromUtf8(name), {QStringLiteral("特别行政区")}, true});
    // Longest first, so that no name is taken for the beginning of a longer one.
    std::stable_sort(table.begin(), table.end(), [](const ProvinceName& a, const ProvinceName& b) {
        // The sort is stable, so names of equal length keep the order they were listed in.
        return a.name.size() > b.name.size();
    });
    return table;
}

const std::vector<ProvinceName>& provinceTable()
{
    // Built on the first call and kept for the program's life; C++ runs this initialisation once
    // even when several threads call at the same time.
    static const std::vector<ProvinceName> table = makeProvinceTable();
    return table;
}

// The peoples named in the autonomous prefectures' official names. Three of them appear there
// without "族" (伊犁哈萨克, 克孜勒苏柯尔克孜, 博尔塔拉蒙古).
const char* const ethnicNames[] = {
    "藏",   "羌",   "彝", "回",   "蒙古",   "哈萨克", "柯尔克孜", "朝鲜",   "土家", "苗", "侗",
    "布依", "白",   "傣", "景颇", "傈僳",   "壮",     "哈尼",     "维吾尔", "瑶",   "黎", "畲",
    "纳西", "拉祜", "佤", "锡伯", "达斡尔", "鄂温克", "鄂伦春",   "满",     "仡佬"};

// A name keeps at least two characters whatever is cut from it.
bool cutTail(QString& name, const QString& tail)
{
    // Example: 杭州市 loses 市 and becomes 杭州, but a two-character name ending in 市 is left whole,
    // because only one character would remain.
    if (tail.isEmpty() || !name.endsWith(tail) || name.size() - tail.size() < 2)
        return false;
    name.chop(tail.size());
    return true;
}

QString stripEthnic(QString name)
{
    // The list is restarted after every cut, so a name that names several peoples loses them from
    // the end inward: 黔东南苗族侗族 loses 侗族, then 苗族, and becomes 黔东南. The loop stops after a full pass
    // that cuts nothing.
    for (bool changed = true; changed;) {
        changed = false;
        for (const char* people : ethnicNames) {
            const QString word = QString::fromUtf8(people);
            // A one-character people is only cut with its "族".
            if (cutTail(name, word + QStringLiteral("族")) ||
                (word.size() > 1 && cutTail(name, word))) {
                changed = true;
                break;
            }
        }
    }
    return name;
}

QString shortCity(const QString& name)
{
    // The suffixes are tried in this order and only the first that cuts is removed: 大兴安岭地区 becomes
    // 大兴安岭 and 锡林郭勒盟 becomes 锡林郭勒. Only an autonomous prefecture also loses its peoples, so
    // 延边朝鲜族自治州 becomes 延边. A name with none of these suffixes comes back unchanged.
    for (const char* suffix : {"自治州", "地区", "林区", "盟", "市"}) {
        QString shortName = name;
        if (cutTail(shortName, QString::fromUtf8(suffix)))
            return qstrcmp(suffix, "自治州") == 0 ? stripEthnic(shortName) : shortName;
    }
    return name;
}

// A value of the table as it may appear in a message: printable, quoted, cut short.
QString shown(const QString& value)
{
    QString out;
    // Keeps 40 characters. A lone half of a surrogate pair is not printable on its own, so halves
    // are kept to let characters beyond the BMP show; anything else that is unprintable becomes
    // U+FFFD.
    for (const QChar c : value.left(40))
        out += c.isPrint() || c.isSurrogate() ? c : QChar(0xfffd);
    if (value.size() > 40)
        out += QStringLiteral("…");
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

// Checks a cleaned province or city name before it is stored: it must not be empty, must be at
// most maxNameLength characters, must hold no control characters or whitespace other than a space,
// and must be writable in GBK, because both output files carry the names. The tests run in that
// order, and the first one that fails sets reason, naming the field by what.
bool fitsName(const QString& name, const char* what, QString* reason)
{
    if (name.isEmpty()) {
        *reason = QStringLiteral("%1 is empty").arg(QLatin1String(what));
        return false;
    }
    if (name.size() > SegmentTableBuilder::maxNameLength) {
        *reason = QStringLiteral("%1 longer than %2 characters: %3")
                      .arg(QLatin1String(what))
                      .arg(SegmentTableBuilder::maxNameLength)
                      .arg(shown(name));
        return false;
    }
    for (const QChar c : name) {
        // A TAB or line break would change the outline's lines and columns.
        // Halves of a character beyond the BMP are left to the GBK test.
        if ((!c.isPrint() && !c.isSurrogate()) || (c.isSpace() && c != QLatin1Char(' '))) {
            *reason = QStringLiteral("%1 holds a control character: %2")
                          .arg(QLatin1String(what), shown(name));
            return false;
        }
    }
    // Encoding to GBK and decoding back must give the same text; a character that GBK lacks comes
    // back different.
    if (Gbk::decode(Gbk::encode(name)) != name) {
        *reason =
            QStringLiteral("%1 cannot be written in GBK: %2").arg(QLatin1String(what), shown(name));
        return false;
    }
    return true;
}

// CSV fields of one line: separated by commas, a field in double quotes may hold commas and
// doubled quotes. False when a quote is left open or text follows a closing quote.
bool splitCsv(const QString& line, QStringList& fields)
{
    fields.clear();
    const int n = line.size();
    int i = 0;
    while (true) {
        while (i < n && (line[i] == QLatin1Char(' ') || line[i] == QLatin1Char('\t')))
            ++i;
        QString field;
        // A quote opens a quoted field only when it is the field's first non-blank character;
        // quotes inside an unquoted field are kept as they are.
        if (i < n && line[i] == QLatin1Char('"')) {
            ++i;
            bool closed = false;
            while (i < n) {
                if (line[i] == QLatin1Char('"')) {
                    if (i + 1 < n && line[i + 1] == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                field += line[i++];
            }
            if (!closed)
                return false;
            while (i < n && (line[i] == QLatin1Char(' ') || line[i] == QLatin1Char('\t')))
                ++i;
            // After the closing quote only blanks may come before the comma or the end of the
            // line, so "ab"c is refused.
            if (i < n && line[i] != QLatin1Char(','))
                return false;
        } else {
            const int start = i;
            while (i < n && line[i] != QLatin1Char(','))
                ++i;
            field = line.mid(start, i - start);
        }
        fields.append(field.trimmed());
        if (i >= n)
            return true;
        ++i; // the comma
    }
}

// Which column a header names: 0 num, 1 province, 2 city, 3 carrier, -1 none.
int columnNamed(const QString& header)
{
    // Names must match exactly after trimming and lower-casing, so NUM names the number column,
    // and the bare 省 and 市 are accepted as well.
    const QString name = header.trimmed().toLower();
    static const std::vector<std::pair<int, QStringList>> names = {
        {0, {"num", "segment", "prefix", "号段", "号码段"}},
        {1, {"province", "省份", "省"}},
        {2, {"city", "城市", "地市", "市"}},
        {3, {"carrier", "cardtype", "isp", "operator", "运营商", "卡类型"}}};
    for (const auto& column : names) {
        if (column.second.contains(name))
            return column.first;
    }
    return -1;
}

bool isSegment(const QString& text)
{
    // Only the ASCII digits 0 to 9 count, so full-width digits fail here. A seven-digit number
    // that does not start with 1 passes this test and is skipped later by addRow.
    if (text.size() != 7)
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// Used as the outline's map keys, so provinces and cities are sorted by their GBK bytes, not by
// Unicode order.
QByteArray gbkKey(const QString& text)
{
    return Gbk::encode(text);
}

QString sqliteFailure(sqlite3* db, const char* what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(sqlite3_errmsg(db)));
}

bool exec(sqlite3* db, const char* sql, QString* reason)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    *reason = sqliteFailure(db, sql);
    return false;
}

// Reopens the finished database by its path and syncs it to disk: with synchronous=OFF SQLite
// syncs nothing itself, and the file must be on disk before it is renamed over sms.db.
bool syncFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && ::fsync(file.handle()) == 0;
}

} // namespace

// A block is valid when either plan marks it. m_valid and m_planCarrier are indexed by the three
// digits that follow a segment's leading 1.
SegmentTableBuilder::SegmentTableBuilder()
{
    const NumberPatterns::BlockTable& classic = NumberPatterns::blockTable(Plan::Classic);
    const NumberPatterns::BlockTable& current = NumberPatterns::blockTable(Plan::Current);
    for (size_t i = 0; i < m_valid.size(); ++i)
        m_valid[i] = classic[i] || current[i];
    // The allocation's carrier of every block, valid or not (1349 is a satellite block now, but
    // a classic number).
    m_planCarrier.fill(NumberPlan::NoCarrier);
    for (const NumberPlan::Block& block : NumberPlan::current().blocks()) {
        // A prefix such as 139 covers the ten indexes 390 to 399, since its last two digits are
        // padded with a 0; a four-digit prefix such as 1349 covers index 349 alone.
        const int first = block.prefix.mid(1).leftJustified(3, QLatin1Char('0')).toInt();
        const int count = block.prefix.size() == 3 ? 10 : 1;
        // Where blocks overlap, a later block overwrites an earlier one; indexes past 999 are
        // ignored.
        for (int i = first; i < first + count && i < 1000; ++i)
            m_planCarrier[size_t(i)] = static_cast<signed char>(block.carrier);
    }
}

// Cleans a row's place into a short province name (广东, not 广东省) and a short city name. The
// province field picks the region by its leading name. The city then comes from what follows in
// the province field, or else from the city field, so 广东省深圳市 gives 广东 and 深圳.
bool SegmentTableBuilder::placeOf(const QString& provinceField, const QString& cityField,
                                  QString* province, QString* city, QString* reason)
{
    const QString place = provinceField.trimmed();
    const QString cityText = cityField.trimmed();
    // The first entry whose name begins the field wins, which is why the table is sorted longest
    // first.
    for (const ProvinceName& entry : provinceTable()) {
        if (!place.startsWith(entry.name))
            continue;
        QString rest = place.mid(entry.name.size());
        for (const QString& suffix : entry.suffixes) {
            // Only one suffix is cut; any text left after it is taken as the city.
            if (rest.startsWith(suffix)) {
                rest = rest.mid(suffix.size());
                break;
            }
        }
        *province = entry.name;
        // 北京市海淀区 gives 北京 as both province and city; the rest of the field and the city field are
        // never looked at.
        if (entry.singleCity) {
            *city = entry.name;
        } else if (!rest.isEmpty()) {
            // The whole place in the province field, as libphonenumber writes it.
            *city = shortCity(rest);
            // When both fields carry a city, they must agree once shortened: 广东省深圳市 with the city
            // 深圳 passes, but with the city 广州 it is an error.
            if (!cityText.isEmpty() && shortCity(cityText) != *city) {
                *reason = QStringLiteral("province %1 names the city %2, the city field %3")
                              .arg(shown(place), shown(*city), shown(cityText));
                return false;
            }
        } else if (cityText.isEmpty()) {
            *reason = QStringLiteral("city is empty");
            return false;
        } else {
            *city = shortCity(cityText);
        }
        return fitsName(*province, "province", reason) && fitsName(*city, "city", reason);
    }
    *reason = place.isEmpty() ? QStringLiteral("province is empty")
                              : QStringLiteral("not a province of China: %1").arg(shown(place));
    return false;
}

NumberPlan::Carrier SegmentTableBuilder::carrierNamed(const QString& text)
{
    // Chinese: the carrier's short name anywhere (中国移动, 移动虚拟, 联通转售), once.
    const std::pair<const char*, NumberPlan::Carrier> chinese[] = {{"移动", NumberPlan::Mobile},
                                                                   {"联通", NumberPlan::Unicom},
                                                                   {"电信", NumberPlan::Telecom},
                                                                   {"广电", NumberPlan::Broadnet}};
    // Counts the distinct carriers named, so 中国移动 gives Mobile, but text naming two carriers, such
    // as 移动联通, gives none instead of a guess.
    NumberPlan::Carrier found = NumberPlan::NoCarrier;
    int matches = 0;
    for (const auto& name : chinese) {
        if (text.contains(QString::fromUtf8(name.first))) {
            found = name.second;
            ++matches;
        }
    }
    if (matches == 1)
        return found;
    if (matches > 1)
        return NumberPlan::NoCarrier;
    // English: mobile, China Unicom, telecom-mvno, ...
    QString word = text.trimmed().toLower();
    // Example: China Unicom becomes chinaunicom and then unicom, and telecom-mvno becomes telecom.
    // A tail is kept when it is the whole word, so mvno alone matches nothing.
    word.remove(QLatin1Char(' ')).remove(QLatin1Char('-')).remove(QLatin1Char('_'));
    if (word.startsWith(QLatin1String("china")))
        word = word.mid(5);
    for (const char* tail : {"virtual", "mvno"}) {
        if (word.endsWith(QLatin1String(tail)) && word.size() > int(qstrlen(tail)))
            word.chop(int(qstrlen(tail)));
    }
    const std::pair<const char*, NumberPlan::Carrier> english[] = {
        {"mobile", NumberPlan::Mobile},      {"cmcc", NumberPlan::Mobile},
        {"unicom", NumberPlan::Unicom},      {"cucc", NumberPlan::Unicom},
        {"telecom", NumberPlan::Telecom},    {"ctcc", NumberPlan::Telecom},
        {"broadcast", NumberPlan::Broadnet}, {"broadnet", NumberPlan::Broadnet},
        {"cbn", NumberPlan::Broadnet}};
    for (const auto& name : english) {
        // Only whole words match; anything else gives NoCarrier, which addRow reports as an error.
        if (word == QLatin1String(name.first))
            return name.second;
    }
    return NumberPlan::NoCarrier;
}

void SegmentTableBuilder::error(qint64 line, const QString& text)
{
    if (m_errors.size() < size_t(maxReported))
        m_errors.push_back({line, text});
    ++m_errorCount;
}

bool SegmentTableBuilder::readTable(const QString& path, Encoding encoding)
{
    QFile file(path);
    const QFileInfo info(path);
    // A path that exists but is not a regular file, a folder for instance, is refused before it is
    // opened; a missing path fails at open with Qt's message.
    if (info.exists() && !info.isFile()) {
        error(0, QStringLiteral("not a regular file"));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        error(0, QStringLiteral("cannot read the file: %1").arg(file.errorString()));
        return false;
    }
    // This size test refuses a large file before any of it is read; the device overload counts the
    // bytes again as they arrive, for input whose size is not known in advance.
    if (file.size() > maxTableSize) {
        error(0, QStringLiteral("table too large (%1 bytes, at most %2)")
                     .arg(file.size())
                     .arg(maxTableSize));
        return false;
    }
    return readTable(file, encoding);
}

// Returns false only when reading fails or the input is too large. Faults in single lines are
// counted as errors for finish, and the call still returns true.
bool SegmentTableBuilder::readTable(QIODevice& device, Encoding encoding)
{
    qint64 line = 0;
    qint64 total = 0;
    QByteArray bytes;
    bool tooLong = false;
    // One 64 KiB read buffer on the stack; a line may span several reads and is assembled in
    // bytes.
    char buffer[64 * 1024];
    // Lines are cut at LF; a CR before it goes. A line past the limit is read to its end and
    // reported, without holding more of it than the limit.
    const auto endLine = [&] {
        // Lines are numbered from 1 and blank lines count, so the numbers in messages match the
        // table's own lines.
        ++line;
        if (tooLong)
            error(line, QStringLiteral("line longer than %1 bytes").arg(maxLineLength));
        else
            addLine(line, bytes, encoding);
        bytes.clear();
        tooLong = false;
    };
    while (true) {
        const qint64 got = device.read(buffer, sizeof buffer);
        if (got < 0) {
            error(0, QStringLiteral("read error: %1").arg(device.errorString()));
            return false;
        }
        if (got == 0)
            break;
        total += got;
        if (total > maxTableSize) {
            error(0, QStringLiteral("table too large (more than %1 bytes)").arg(maxTableSize));
            return false;
        }
        const char* p = buffer;
        const char* end = buffer + got;
        while (p < end) {
            const char* newline = static_cast<const char*>(memchr(p, '\n', size_t(end - p)));
            const char* stop = newline ? newline : end;
            if (!tooLong) {
                // The extra byte leaves room for the CR that addLine cuts, so a line of exactly
                // maxLineLength bytes followed by CR LF still fits. Once a line is over the limit,
                // the bytes held so far are dropped and the rest of the line is only skipped.
                if (bytes.size() + (stop - p) > maxLineLength + 1) {
                    tooLong = true;
                    bytes.clear();
                } else {
                    bytes.append(p, int(stop - p));
                }
            }
            // There is no LF in the rest of this buffer, so the line continues in the next read.
            if (!newline)
                break;
            endLine();
            p = newline + 1;
        }
    }
    // A last line without an LF is still handled. After a final LF nothing is left over, so no
    // empty extra line is counted.
    if (!bytes.isEmpty() || tooLong)
        endLine();
    // Without a header, no non-blank line decoded and split; this message is added only when no
    // other error already accounts for that.
    if (!m_haveHeader && m_errorCount == 0)
        error(0, QStringLiteral("the table is empty"));
    return true;
}

void SegmentTableBuilder::addLine(qint64 line, const QByteArray& raw, Encoding encoding)
{
    QByteArray bytes = raw;
    // A CR LF line loses its CR here, because readTable cut the line only at the LF.
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    // A UTF-8 byte order mark is dropped only from the first line.
    if (line == 1 && bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QString text;
    if (encoding == Encoding::Gbk) {
        text = Gbk::decode(bytes);
        // GBK text must encode back to the same bytes; bytes that are not GBK decode to something
        // else and are refused.
        if (Gbk::encode(text) != bytes) {
            error(line, QStringLiteral("not GBK text"));
            return;
        }
    } else {
        QTextCodec::ConverterState state;
        text =
            QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
        // An invalid sequence and a sequence cut off at the end of the line both count as not
        // UTF-8.
        if (state.invalidChars > 0 || state.remainingChars > 0) {
            error(line, QStringLiteral("not UTF-8 text (a GBK table needs --encoding gbk)"));
            return;
        }
    }
    // Blank lines are skipped both before and after the header.
    if (text.trimmed().isEmpty())
        return;
    QStringList fields;
    if (!splitCsv(text, fields)) {
        error(line, QStringLiteral("unbalanced quotes"));
        return;
    }
    if (!m_haveHeader) {
        // Set even when the line is refused below, so later lines are read as data with the
        // columns as they were.
        m_haveHeader = true;
        if (isSegment(fields.value(0))) {
            error(line, QStringLiteral("no header line: the table's first line is a segment"));
            return;
        }
        std::array<int, 4> columns{{-1, -1, -1, -1}};
        bool known = true;
        // Each column takes the first field that names it. An unknown or repeated name among the
        // first four fields makes the header unrecognised, while fields further right are ignored.
        // For example, num,city,province,isp,note takes the number from field 0, the city from 1,
        // the province from 2 and the carrier from 3.
        for (int i = 0; i < fields.size(); ++i) {
            const int column = columnNamed(fields[i]);
            if (column >= 0 && columns[size_t(column)] < 0)
                columns[size_t(column)] = i;
            else if (i < 4)
                known = false;
        }
        // The number, province and city columns are required. A header without a carrier column is
        // accepted, and its rows then take the carrier of their block. Otherwise the line is
        // recorded for the header warning and m_columns is left as it was.
        if (known && columns[0] >= 0 && columns[1] >= 0 && columns[2] >= 0)
            m_columns = columns;
        else
            m_headerGuessed.add(line);
        return;
    }
    // A row needs fields up to the rightmost column in use; fields beyond that are ignored.
    int needed = 0;
    for (const int column : m_columns)
        needed = std::max(needed, column + 1);
    if (fields.size() < needed) {
        error(line, QStringLiteral("%1 fields, %2 expected (num,province,city,carrier)")
                        .arg(fields.size())
                        .arg(needed));
        return;
    }
    addRow(line, fields[m_columns[0]], fields[m_columns[1]], fields[m_columns[2]],
           m_columns[3] >= 0 ? fields[m_columns[3]] : QString());
}

bool SegmentTableBuilder::validSegment(int index) const
{
    return m_valid[size_t(index)];
}

int SegmentTableBuilder::placeIndex(const QString& province, const QString& city, QString* reason)
{
    // Few places, many rows: each pair of fields is worked out once.
    const QString fields = province + QChar(0x1f) + city;
    // The raw fields are joined with U+001F, so different splits of the same characters give
    // different keys.
    const auto known = m_placeOfFields.constFind(fields);
    if (known != m_placeOfFields.constEnd()) {
        // A negative index stands for a fault, and -1 - index finds its reason: the first fault is
        // stored as -1 and read from m_placeFaults[0].
        if (*known < 0)
            *reason = m_placeFaults.at(-1 - *known);
        return *known;
    }
    QString provinceName, cityName;
    int index;
    if (!placeOf(province, city, &provinceName, &cityName, reason)) {
        m_placeFaults.append(*reason);
        index = -int(m_placeFaults.size());
    } else {
        // Different raw fields that clean to the same province and city share one place, for
        // example 广东省深圳市 with an empty city and 广东 with 深圳市.
        const QString key = provinceName + QChar(0x1f) + cityName;
        index = m_placeIndex.value(key, -1);
        if (index < 0) {
            index = m_places.size();
            // shown starts as the city; finish decides whether it needs the province in front.
            m_places.append({provinceName, cityName, cityName});
            m_placeIndex.insert(key, index);
        }
    }
    m_placeOfFields.insert(fields, index);
    return index;
}

void SegmentTableBuilder::addRow(qint64 line, const QString& num, const QString& province,
                                 const QString& city, const QString& carrier)
{
    // Any new row voids an earlier finish, so write needs finish to run again.
    m_finished = false;
    const QString segment = num.trimmed();
    if (!isSegment(segment)) {
        error(line, QStringLiteral("not a seven-digit segment: %1").arg(shown(segment)));
        return;
    }
    const int value = segment.toInt();
    // Example: 1391234 gives prefix 391, which is block 139. A number outside 1000000 to 1999999,
    // or in a block that neither plan marks valid, is skipped with a warning, not an error.
    const int prefix = (value / 1000) % 1000;
    if (value < firstSegment || value >= firstSegment + segmentSlots || !validSegment(prefix)) {
        m_skipped.add(line);
        return;
    }
    QString reason;
    const int place = placeIndex(province, city, &reason);
    if (place < 0) {
        error(line, reason);
        return;
    }
    const QString carrierText = carrier.trimmed();
    // An empty carrier field takes the plan's carrier for the block. A named carrier is looked up
    // once for each distinct text and then cached.
    const NumberPlan::Carrier planCarrier = NumberPlan::Carrier(m_planCarrier[size_t(prefix)]);
    NumberPlan::Carrier named = planCarrier;
    if (!carrierText.isEmpty()) {
        const auto known = m_carrierOfText.constFind(carrierText);
        named = known != m_carrierOfText.constEnd() ? NumberPlan::Carrier(*known)
                                                    : NumberPlan::Carrier(*m_carrierOfText.insert(
                                                          carrierText, carrierNamed(carrierText)));
        if (named == NumberPlan::NoCarrier) {
            error(line, QStringLiteral("not a carrier: %1 (移动, 联通, 电信, 广电 or "
                                       "mobile, unicom, telecom, broadcast)")
                            .arg(shown(carrierText)));
            return;
        }
        // A carrier other than the plan's is kept as the table writes it and only warned about.
        if (named != planCarrier)
            m_otherCarrier.add(line);
    }
    // A slot for every segment, made with the first row a table has.
    if (m_rows.empty())
        m_rows.resize(segmentSlots);
    Row& row = m_rows[size_t(value - firstSegment)];
    // A filled slot has place >= 0. The same segment with the same place and carrier is dropped
    // with a warning; with any other values it is an error that names the line of the first row.
    if (row.place >= 0) {
        if (row.place == place && row.carrier == named) {
            m_duplicates.add(line);
            return;
        }
        error(line, QStringLiteral("segment %1 again with other values (first at line %2)")
                        .arg(segment)
                        .arg(row.line));
        return;
    }
    row.place = place;
    // Line numbers past INT32_MAX are stored as INT32_MAX.
    row.line = qint32(std::min<qint64>(line, INT32_MAX));
    row.carrier = qint8(named);
    // m_rowCount counts distinct segments; write stores it as the segments value in smsinfo.
    ++m_rowCount;
}

bool SegmentTableBuilder::finish()
{
    m_finished = false;
    // A table whose rows were all skipped gets this error, so finish never succeeds with nothing
    // to write.
    if (m_rowCount == 0 && m_errorCount == 0)
        error(0, QStringLiteral("the table holds no segment of a valid block"));
    if (m_errorCount > 0)
        return false;

    // The places rows use, and the provinces of each city name.
    std::vector<bool> used(size_t(m_places.size()), false);
    // Only places that some row refers to take part in the name clash test.
    for (const Row& row : m_rows) {
        if (row.place >= 0)
            used[size_t(row.place)] = true;
    }
    QHash<QString, std::set<QString>> provincesOf;
    std::set<QString> provinceNames;
    for (int i = 0; i < m_places.size(); ++i) {
        if (!used[size_t(i)])
            continue;
        provincesOf[m_places[i].city].insert(m_places[i].province);
        provinceNames.insert(m_places[i].province);
    }
    // A city name not unique to one province, or that another province bears, gets its
    // province in front.
    m_renamedCount = 0;
    for (Place& place : m_places) {
        place.shown = place.city;
        const auto& provinces = provincesOf.value(place.city);
        // Example: if two provinces each have a city named X, both cities are shown with their
        // province in front. A city that bears another province's name is prefixed too, but a
        // single-city region, whose city equals its own province, is left alone.
        const bool clash = provinces.size() > 1 ||
                           (provinceNames.count(place.city) != 0 && place.city != place.province);
        if (clash) {
            place.shown = place.province + place.city;
            ++m_renamedCount;
        }
    }
    // A prefixed name could itself meet an existing one: refuse rather than merge them.
    std::map<QString, std::set<QString>> finalProvinces;
    // firstLine keeps the row of the lowest segment with each name, since rows are visited in
    // segment order, not in the table's line order.
    std::map<QString, qint32> firstLine;
    for (const Row& row : m_rows) {
        if (row.place < 0)
            continue;
        const Place& place = m_places[row.place];
        finalProvinces[place.shown].insert(place.province);
        firstLine.emplace(place.shown, row.line);
    }
    for (const auto& entry : finalProvinces) {
        if (entry.second.size() > 1) {
            QStringList names(entry.second.begin(), entry.second.end());
            error(firstLine[entry.first],
                  QStringLiteral("city %1 is under several provinces (%2) even with their names "
                                 "in front")
                      .arg(shown(entry.first), names.join(QLatin1Char(','))));
        }
    }
    if (m_errorCount > 0)
        return false;

    std::map<QByteArray, std::set<QByteArray>> outline;
    for (const auto& entry : finalProvinces) {
        // Each shown name has exactly one province at this point, because the check above refused
        // any other case.
        const QString& province = *entry.second.begin();
        outline[gbkKey(province)].insert(gbkKey(entry.first));
    }
    m_outline.clear();
    m_cityCount = 0;
    for (const auto& province : outline) {
        // Each province line is followed by its cities, each indented by four spaces, all in GBK
        // with CR LF line ends. m_cityCount counts the shown names and m_provinceCount the
        // provinces that have at least one.
        m_outline += province.first + "\r\n";
        for (const QByteArray& city : province.second)
            m_outline += "    " + city + "\r\n";
        m_cityCount += int(province.second.size());
    }
    m_provinceCount = int(outline.size());
    m_finished = true;
    return true;
}

QStringList SegmentTableBuilder::warnings() const
{
    QStringList out;
    // Gives one line for each non-empty tally: its count, the lines it recorded, and ", ..." when
    // it counted more rows than it recorded lines.
    const auto add = [&out](const Tally& tally, const QString& text) {
        if (tally.count == 0)
            return;
        QStringList lines;
        for (const qint64 line : tally.lines)
            lines << QString::number(line);
        out << text.arg(tally.count) +
                   QStringLiteral(" (line %1%2)")
                       .arg(lines.join(QStringLiteral(", ")),
                            tally.count > tally.lines.size() ? QStringLiteral(", ...") : QString());
    };
    // The header warning names only the first line it recorded.
    if (m_headerGuessed.count > 0)
        out << QStringLiteral("header line not recognised: columns taken as "
                              "num,province,city,carrier (line %1)")
                   .arg(m_headerGuessed.lines.value(0));
    add(m_skipped, QStringLiteral("%1 segments skipped: in no valid block (satellite, "
                                  "machine-to-machine or unallocated)"));
    add(m_otherCarrier,
        QStringLiteral("%1 segments name another carrier than the numbering plan's for their "
                       "block; written as the table says"));
    add(m_duplicates, QStringLiteral("%1 repeated rows dropped (same segment, same values)"));
    return out;
}

bool SegmentTableBuilder::write(const QString& folder, const Metadata& metadata,
                                QString* reason) const
{
    // Only a successful finish, with no row added after it, lets write run, because the outline
    // and the counts come from that finish.
    if (!m_finished) {
        *reason = QStringLiteral("the table has not been checked");
        return false;
    }
    const QDir dir(folder);
    if (!dir.exists() && !QDir().mkpath(folder)) {
        *reason = QStringLiteral("%1: cannot make the folder").arg(folder);
        return false;
    }
    // Both files are made under temporary names beside their final ones; removed unless
    // renamed.
    QTemporaryFile dbFile(dir.filePath(QStringLiteral(".sms.db.XXXXXX")));
    // Both temporary files are made in the target folder, so the final renames stay on one file
    // system and replace the old files in one step.
    QTemporaryFile datFile(dir.filePath(QStringLiteral(".sms.dat.XXXXXX")));
    if (!dbFile.open() || !datFile.open()) {
        *reason = QStringLiteral("%1: cannot write there").arg(folder);
        return false;
    }
    // The empty database file is closed but kept. SQLite opens it below without the create flag,
    // and SQLite treats an empty file as an empty database.
    dbFile.close();
    // The outline is written, flushed and synced before the database is written.
    if (datFile.write(m_outline) != m_outline.size() || !datFile.flush() ||
        ::fsync(datFile.handle()) != 0) {
        *reason = QStringLiteral("%1: %2").arg(datFile.fileName(), datFile.errorString());
        return false;
    }
    datFile.close();

    sqlite3* db = nullptr;
    const QByteArray dbPath = QFile::encodeName(dbFile.fileName());
    bool ok = sqlite3_open_v2(dbPath.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    if (!ok)
        *reason = sqliteFailure(db, "open");
    // The statements the generator has always run, in its order, so the file is the same.
    ok = ok && exec(db, "PRAGMA journal_mode=OFF", reason) &&
         exec(db, "PRAGMA synchronous=OFF", reason) &&
         exec(db, "CREATE TABLE smssegment (num TEXT, cardtype TEXT, city TEXT, province TEXT)",
              reason) &&
         exec(db, "BEGIN", reason);
    // Journal mode OFF keeps the file in rollback-journal format, which SegmentDatabase requires,
    // and writes no journal beside it. synchronous=OFF leaves the syncing to syncFile after close.
    // All the rows go in one transaction.
    sqlite3_stmt* insert = nullptr;
    if (ok && sqlite3_prepare_v2(db, "INSERT INTO smssegment VALUES (?, ?, ?, ?)", -1, &insert,
                                 nullptr) != SQLITE_OK) {
        *reason = sqliteFailure(db, "prepare");
        ok = false;
    }
    // The names as UTF-8 once, not once a row.
    QVector<QByteArray> cities, provinces;
    // The city column receives the shown name, so a prefixed city is what the database stores; the
    // province column receives the short name, such as 广东.
    for (const Place& place : m_places) {
        cities.append(place.shown.toUtf8());
        provinces.append(place.province.toUtf8());
    }
    QVector<QByteArray> carriers;
    // Carrier codes 0 to 3 get their names; a row with any other code is written with empty text.
    for (int c = 0; c < 4; ++c)
        carriers.append(NumberPlan::carrierName(NumberPlan::Carrier(c)).toUtf8());
    char segment[16];
    // Rows go in by slot, so the table is in ascending segment order; the loop stops at the first
    // insert that fails.
    for (size_t i = 0; ok && i < m_rows.size(); ++i) {
        const Row& row = m_rows[i];
        if (row.place < 0)
            continue;
        // Example: slot 391234 is written as 1391234.
        std::snprintf(segment, sizeof segment, "%07d", int(i) + firstSegment);
        const QByteArray& carrier =
            row.carrier >= 0 && row.carrier < 4 ? carriers[row.carrier] : QByteArray();
        // The segment buffer is reused for every row, so SQLite copies it. The name arrays outlive
        // the statement, so they are bound without a copy.
        sqlite3_bind_text(insert, 1, segment, 7, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, carrier.constData(), carrier.size(), SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, cities[row.place].constData(), cities[row.place].size(),
                          SQLITE_STATIC);
        sqlite3_bind_text(insert, 4, provinces[row.place].constData(), provinces[row.place].size(),
                          SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE) {
            *reason = sqliteFailure(db, "insert");
            ok = false;
        }
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    // The indexes are built once over all the rows instead of being updated on every insert.
    ok = ok && exec(db, "CREATE INDEX smssegment_num ON smssegment (num)", reason) &&
         exec(db, "CREATE INDEX smssegment_city ON smssegment (city)", reason);
    // What the data is, where no query of the segments looks.
    ok = ok && exec(db, "CREATE TABLE smsinfo (key TEXT, value TEXT)", reason);
    if (ok) {
        const std::pair<const char*, QString> info[] = {
            {"source", metadata.source},
            {"date", metadata.date},
            {"segments", QString::number(m_rowCount)},
            {"provinces", QString::number(m_provinceCount)},
            {"cities", QString::number(m_cityCount)},
            {"tool", metadata.tool},
            // The outline goes with the database, so a database downloaded alone still offers
            // its own cities; a reader takes values up to 64 KB.
            {"outline", m_outline.size() <= maxStoredOutline ? Gbk::decode(m_outline) : QString()}};
        sqlite3_stmt* put = nullptr;
        ok = sqlite3_prepare_v2(db, "INSERT INTO smsinfo VALUES (?, ?)", -1, &put, nullptr) ==
             SQLITE_OK;
        for (const auto& entry : info) {
            // An empty value writes no row, so a missing date, or an outline over maxStoredOutline
            // bytes, is simply absent from smsinfo.
            if (entry.second.isEmpty())
                continue;
            const QByteArray value = entry.second.toUtf8();
            sqlite3_bind_text(put, 1, entry.first, -1, SQLITE_STATIC);
            // value lives only for this turn of the loop, so SQLite copies it; the key is a string
            // literal.
            sqlite3_bind_text(put, 2, value.constData(), value.size(), SQLITE_TRANSIENT);
            // After a step fails, the remaining entries are no longer stepped.
            ok = ok && sqlite3_step(put) == SQLITE_DONE;
            sqlite3_reset(put);
        }
        sqlite3_finalize(put);
        if (!ok)
            *reason = sqliteFailure(db, "smsinfo");
    }
    ok = ok && exec(db, "COMMIT", reason);
    // A failed close sets reason only when nothing failed before, so the first error is the one
    // reported.
    if (sqlite3_close(db) != SQLITE_OK && ok) {
        *reason = QStringLiteral("cannot close the database");
        ok = false;
    }
    // Synced after close, from outside SQLite, before the file may replace sms.db.
    if (ok && !syncFile(dbFile.fileName())) {
        *reason = QStringLiteral("%1: cannot sync").arg(dbFile.fileName());
        ok = false;
    }
    if (!ok)
        return false;
    // Data for every user of the program, like the rest of its folder.
    const QFile::Permissions readable =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    // QTemporaryFile makes its files readable by their owner only.
    dbFile.setPermissions(readable);
    datFile.setPermissions(readable);

    // The database first: an outline naming cities the old database lacks is harmless, the
    // other way round a tree would offer cities without segments.
    const QString dbTarget = dir.filePath(QStringLiteral("sms.db"));
    const QString datTarget = dir.filePath(QStringLiteral("sms.dat"));
    // std::rename replaces an existing target, which QFile::rename refuses to do.
    if (std::rename(dbPath.constData(), QFile::encodeName(dbTarget).constData()) != 0) {
        *reason = QStringLiteral("%1: cannot put in place").arg(dbTarget);
        return false;
    }
    // From here on the database is in place and must not be removed. If the outline rename then
    // fails, the new database stands beside the old outline, and the temporary outline is removed
    // when datFile goes out of scope.
    dbFile.setAutoRemove(false);
    if (std::rename(QFile::encodeName(datFile.fileName()).constData(),
                    QFile::encodeName(datTarget).constData()) != 0) {
        *reason = QStringLiteral("%1: cannot put in place").arg(datTarget);
        return false;
    }
    datFile.setAutoRemove(false);
    return true;
}
