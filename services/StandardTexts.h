#pragma once

class QCoreApplication;

// Qt's own texts (standard buttons, file dialogs, context menus) in Chinese, to match the
// windows around them.
class StandardTexts
{
public:
    // Loads Qt's Simplified Chinese translations into app; false when they are not installed,
    // and Qt's English texts stay.
    static bool installChinese(QCoreApplication* app);
};
