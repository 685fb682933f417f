#include <csignal>

#include <QCoreApplication>
#include <QLoggingCategory>

#include "Commands.h"

int main(int argc, char* argv[])
{
    // A closed pipe shows up as EPIPE on write, so the tool can end quietly.
    std::signal(SIGPIPE, SIG_IGN);
    // The engine times its scans on the debug output; a filter tool prints only its result.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    // For the program's folder and the SQLite driver plugin.
    QCoreApplication app(argc, argv);
    return Commands::run(argc, argv);
}
