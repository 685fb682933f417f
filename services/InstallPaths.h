#pragma once

#include <QString>

// Where the programs find their files. Run from the build (or any folder holding them), data
// and writable files are beside the program, as always. Installed under a prefix (the program
// in <prefix>/bin, its data in <prefix>/share/tessary), the shipped files are read from there
// and everything the programs write (the page store, logs, a downloaded sms.db, the user's
// settings in sys.ini) goes to the user's data folder instead of /usr.
namespace InstallPaths {

bool installed();
// The shipped files: sms.db, sms.dat, sys.ini, config, the style sheet, the about texts.
QString dataDir();
// Where the programs write; made when missing.
QString userDir();
// A file to read: the user's copy when there is one, else the shipped one.
QString readable(const QString& name);
// The user's copy of a file, to write.
QString writable(const QString& name);
// A file the programs look for relative to the working directory (the style sheet, the about
// texts, config): there when present, else among the shipped files when installed.
QString inWorkingDir(const QString& relative);

} // namespace InstallPaths
