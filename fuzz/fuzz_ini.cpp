// The INI reader and writer over any file content: reading never fails, and a value written
// is read back, with every other key of the file unchanged.
#include "FuzzSupport.h"
#include "IniFile.h"

using FuzzSupport::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::application();
    const QString path =
        FuzzSupport::scratchFile(QStringLiteral("sys.ini"), FuzzSupport::bytes(data, size));
    const QString version =
        IniFile::readValue(path, QStringLiteral("SystemInfo"), QStringLiteral("version"));
    const QString oem =
        IniFile::readValue(path, QStringLiteral("SystemInfo"), QStringLiteral("Oem"));
    check(IniFile::writeValue(path, QStringLiteral("Numbers"), QStringLiteral("Plan"),
                              QStringLiteral("current")),
          "the setting can be written");
    check(IniFile::readValue(path, QStringLiteral("Numbers"), QStringLiteral("Plan")) ==
              QStringLiteral("current"),
          "the setting reads back");
    check(IniFile::readValue(path, QStringLiteral("SystemInfo"), QStringLiteral("version")) ==
              version,
          "other keys unchanged");
    check(IniFile::readValue(path, QStringLiteral("SystemInfo"), QStringLiteral("Oem")) == oem,
          "other keys unchanged");
    return 0;
}
