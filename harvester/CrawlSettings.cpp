/*
 * Loads crawl bounds and switches from the [Crawl] section of an INI file. Each setting starts at
 * its default from the class and is replaced only when the stored value reads cleanly as a
 * positive count or a recognised flag word. A missing file or key, or a value that does not read,
 * therefore leaves that default in place.
 */
#include "CrawlSettings.h"

#include "IniFile.h"
#include "InstallPaths.h"

namespace {

const QString section = QStringLiteral("Crawl");

// A positive whole number; anything else (empty, negative, zero, text, overflow) keeps the
// default, so a damaged file cannot switch a bound off.
qint64 readCount(const QString& path, const QString& key, qint64 defaultValue)
{
    bool ok = false;
    const qint64 value = IniFile::readValue(path, section, key).toLongLong(&ok);
    // For example, "0", "-5", "abc" and a number too long for 64 bits all return the default.
    return ok && value > 0 ? value : defaultValue;
}

bool readFlag(const QString& path, const QString& key, bool defaultValue)
{
    // Lower-casing lets "TRUE", "On" or "Yes" match; any other word, including an empty value,
    // keeps the default.
    const QString value = IniFile::readValue(path, section, key).toLower();
    if (value == QLatin1String("true") || value == QLatin1String("1") ||
        value == QLatin1String("yes") || value == QLatin1String("on"))
        return true;
    if (value == QLatin1String("false") || value == QLatin1String("0") ||
        value == QLatin1String("no") || value == QLatin1String("off"))
        return false;
    return defaultValue;
}

} // namespace

QString CrawlSettings::defaultPath()
{
    return InstallPaths::readable(QStringLiteral("Kestrawl.ini"));
}

CrawlSettings CrawlSettings::read(const QString& iniPath)
{
    CrawlSettings settings;
    // Each field passes its own default as the fallback, so a key that does not read never changes
    // that field.
    settings.maxPages = readCount(iniPath, QStringLiteral("MaxPages"), settings.maxPages);
    settings.maxBytes = readCount(iniPath, QStringLiteral("MaxBytes"), settings.maxBytes);
    settings.maxSeconds = readCount(iniPath, QStringLiteral("MaxSeconds"), settings.maxSeconds);
    settings.obeyRobots = readFlag(iniPath, QStringLiteral("ObeyRobots"), settings.obeyRobots);
    settings.subdomains = readFlag(iniPath, QStringLiteral("Subdomains"), settings.subdomains);
    return settings;
}
