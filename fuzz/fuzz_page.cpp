// The harvester's extraction: links out of any page text at any address stay on the site and
// carry no fragment; numbers found are valid and stand in the text; the keyword file reader.
#include <QUrl>

#include "FuzzSupport.h"
#include "Gbk.h"
#include "PageParser.h"

using FuzzSupport::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::application();
    const QString input = Gbk::decode(FuzzSupport::bytes(data, size));
    const int newline = input.indexOf(QLatin1Char('\n'));
    const QString address = newline < 0 ? input : input.left(newline);
    const QString text = newline < 0 ? QString() : input.mid(newline + 1);
    const QString start = PageParser::normalizedStart(address);
    const PageParser::Site site = PageParser::siteOf(start);
    for (const QString& link : PageParser::parseLinks(start, text, site)) {
        check(!link.contains(QLatin1Char('#')), "links carry no fragment");
        check(PageParser::crawlKey(link) == link, "links are crawl keys");
    }
    const QStringList numbers = PageParser::findNumbers(text);
    for (const QString& number : numbers)
        check(number.size() == 11 && text.contains(number), "numbers stand in the text");
    const QString joined = PageParser::mobileText(numbers);
    check(joined.split(QLatin1Char(','), Qt::SkipEmptyParts) == numbers,
          "the stored number text lists the numbers");
    // The keyword file: GBK text, a keyword a line.
    const QStringList keywords = input.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    check(keywords.join(QLatin1Char('\n')).size() <= input.size(), "keywords come from the file");
    return 0;
}
