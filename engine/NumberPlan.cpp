/*
 * Turns the built-in plan text into a list of blocks plus a thousand-entry table that maps the
 * digits after the leading "1" to a carrier, and answers validity and carrier questions from them.
 * The text is parsed once, on the first use of current(). Carrier and service words map to the
 * enums by their position in two fixed lists, and the chosen plan is stored under [Numbers] Plan
 * in sys.ini.
 */
#include "NumberPlan.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "IniFile.h"
#include "InstallPaths.h"

// planData: numbering-plan.txt, built into the program by CMake.
#include "NumberPlanData.inc"

namespace {

int threeDigits(QStringView s)
{
    int index = 0;
    for (int i = 0; i < 3; ++i) {
        const ushort u = s.at(i).unicode();
        // -1 marks any character that is not an ASCII digit, a full-width digit included.
        if (u < '0' || u > '9')
            return -1;
        index = index * 10 + (u - '0');
    }
    return index;
}

} // namespace

const NumberPlan& NumberPlan::current()
{
    static const NumberPlan plan = parse(QString::fromUtf8(planData));
    return plan;
}

QString NumberPlan::carrierName(Carrier carrier)
{
    switch (carrier) {
    case Mobile:
        return QStringLiteral("中国移动");
    case Unicom:
        return QStringLiteral("中国联通");
    case Telecom:
        return QStringLiteral("中国电信");
    case Broadnet:
        return QStringLiteral("中国广电");
    default:
        return QString();
    }
}

NumberPlan NumberPlan::parse(const QString& text, QString* error)
{
    NumberPlan plan;
    // Indices that no line covers stay invalid.
    plan.m_carrier.fill(invalid);
    const QStringList carriers{"移动", "联通", "电信", "广电"};
    const QStringList services{"mobile", "data", "virtual", "satellite", "m2m"};
    int lineNumber = 0;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        ++lineNumber;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // A line needs exactly three fields, and a word's position in carriers or services is its
        // enum value, so both lists follow the enums' order.
        const int carrier = fields.size() == 3 ? int(carriers.indexOf(fields[1])) : -1;
        const int service = fields.size() == 3 ? int(services.indexOf(fields[2])) : -1;
        const QString prefix = fields.value(0);
        bool digits = (prefix.size() == 3 || prefix.size() == 4) && prefix.startsWith('1');
        for (const QChar c : prefix)
            digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (carrier < 0 || service < 0 || !digits) {
            if (error)
                *error = QStringLiteral("line %1: %2").arg(lineNumber).arg(raw);
            return NumberPlan();
        }
        const Block block{prefix, Carrier(carrier), Service(service)};
        plan.m_blocks.push_back(block);
        // "135" pads to 350 and covers 350 to 359, while "1340" covers 340 only; lines apply in
        // order, so a four-digit line after its three-digit block overrides that one index.
        const int first = prefix.mid(1).leftJustified(3, QLatin1Char('0')).toInt();
        const int count = prefix.size() == 3 ? 10 : 1;
        for (int i = first; i < first + count; ++i)
            plan.m_carrier[size_t(i)] = block.valid() ? static_cast<signed char>(carrier) : invalid;
    }
    return plan;
}

Plan NumberPlan::planNamed(const QString& name)
{
    return name == QLatin1String("current") ? Plan::Current : Plan::Classic;
}

QString NumberPlan::nameOf(Plan plan)
{
    return plan == Plan::Current ? QStringLiteral("current") : QStringLiteral("classic");
}

namespace {

QString sysIni()
{
    return InstallPaths::readable(QStringLiteral("sys.ini"));
}

} // namespace

Plan NumberPlan::configured()
{
    return planNamed(
        IniFile::readValue(sysIni(), QStringLiteral("Numbers"), QStringLiteral("Plan")));
}

bool NumberPlan::configure(Plan plan)
{
    // Installed, the user's own copy of the shipped file takes the setting.
    const QString mine = InstallPaths::writable(QStringLiteral("sys.ini"));
    if (!QFileInfo::exists(mine))
        QFile::copy(sysIni(), mine);
    return IniFile::writeValue(mine, QStringLiteral("Numbers"), QStringLiteral("Plan"),
                               nameOf(plan));
}

NumberPlan::Carrier NumberPlan::carrierOf(QStringView entry) const
{
    // Fewer than four characters cannot hold "1" and a block, so such entries have no carrier.
    if (entry.size() < 4 || entry.at(0) != QLatin1Char('1'))
        return NoCarrier;
    const int index = threeDigits(entry.mid(1));
    return index < 0 ? NoCarrier : carrierAt(index);
}

QString NumberPlan::carrierPattern(Carrier carrier) const
{
    QStringList parts;
    for (const Block& block : m_blocks) {
        if (block.valid() && block.carrier == carrier)
            parts << QLatin1Char('^') + block.prefix;
    }
    return parts.join(QLatin1Char('|'));
}

NumberPlan::Carrier NumberPlan::carrierOfPattern(const QString& pattern) const
{
    for (Carrier c : {Mobile, Unicom, Telecom, Broadnet}) {
        // The comparison is against freshly built text, so only the exact output of
        // carrierPattern, in the same block order, is recognised.
        if (pattern == carrierPattern(c))
            return c;
    }
    return NoCarrier;
}

QString NumberPlan::validPrefixPattern() const
{
    QStringList prefixes;
    for (const Block& block : m_blocks) {
        if (block.valid())
            prefixes << block.prefix;
    }
    return QStringLiteral("^(") + prefixes.join(QLatin1Char('|')) + QStringLiteral(")\\d*");
}
