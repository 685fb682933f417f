// The upgrade client's texts: any "AD.dll" content gives announcements without empty ones or
// line breaks between them, and any "Update.xml" content or exception text logs as one line.
#include <fstream>
#include <sstream>

#include "FuzzSupport.h"
#include "Log.h"
#include "UpgradeClient.h"

using FuzzSupport::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::application();
    const std::string content(reinterpret_cast<const char*>(data), size);
    for (const QString& text : UpgradeClient::announcementsIn(content))
        check(!text.isEmpty() && !text.contains(QStringLiteral("\r\n")),
              "announcements are whole, non-empty lines");

    const std::string file = FuzzSupport::scratchFile(QStringLiteral("Velto.log")).toStdString();
    {
        Orvane::Utility::LogPtr log = new Orvane::Utility::Log(file, 5);
        log->trace("5TRACE", "readFile:Update.xml [" + content + "]");
        log->trace(content.substr(0, 8), content);
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const std::string written = all.str();
    size_t lines = 0;
    for (char c : written)
        lines += c == '\n' ? 1 : 0;
    check(lines >= 1 && lines <= 2, "one line per entry");
    return 0;
}
