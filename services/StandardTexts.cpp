/*
 * Loads Qt's qtbase Simplified Chinese catalogue from Qt's translations folder into a translator
 * parented to app, then installs it.
 */
#include "StandardTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool StandardTexts::installChinese(QCoreApplication* app)
{
    auto* translator = new QTranslator(app);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::location(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        // A translator that failed to load or install is freed here rather than kept under app
        // until app ends.
        delete translator;
        return false;
    }
    return true;
}
