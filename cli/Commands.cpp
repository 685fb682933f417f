/*
 * Runs the command-line front end. run() finds a subcommand in the static table built by
 * commands(), adds the shared options (output, line ending, format, plan, help) to the command's
 * own, parses the rest with CommandLine, validates --plan and --format, and calls the command's
 * run function. The runners read number lists through NumberIo, select, reorder, export, compare
 * or merge them with the list, move, export, compare and segment helpers, and write through store,
 * storeOutput or stream. Errors become one line on standard error. The exit status is 0 on
 * success, 1 for input or output errors through ioError and 2 for usage errors through usageError.
 */
#include "Commands.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>

#include "CommandLine.h"
#include "CompareOps.h"
#include "ExportOps.h"
#include "ImportOps.h"
#include "ListOps.h"
#include "MoveOps.h"
#include "NumberIo.h"
#include "NumberPatterns.h"
#include "SegmentCommands.h"
#include "SegmentDatabase.h"
#include "StatsCommand.h"

#ifndef TESSARY_VERSION
// Used only when the build defines no version, and printed by --version.
#define TESSARY_VERSION "0"
#endif

namespace {

// Prefix of every error line and the name shown in help and usage hints.
const char* const program = "tessary-cli";

// One row of the subcommand table: the texts for the help screens, the command's own options and
// the function run() calls after parsing and validating.
struct Command
{
    const char* name;
    const char* summary;
    const char* usage;
    const char* description;
    std::vector<CommandLine::Option> options;
    const char* optionHelp;
    // Receives the parsed arguments and returns the exit status.
    std::function<int(const CommandLine&)> run;
    // Reads the named files and writes files named by the command: no standard input, no -o.
    bool namesFiles = false;
};

// Option texts start in column 26, wrapped there too; an option too long for that column has
// its text on the next line.
const char* const planHelp =
    "      --plan=PLAN         the numbering plan: classic (the original patterns) or\n"
    "                          current (every block in service today, 中国广电 too);\n"
    "                          default: [Numbers] Plan in the sys.ini beside the\n"
    "                          program, else classic\n";

// Printed for commands not marked namesFiles, the same commands for which run() adds --output,
// --lf and (except for stats) --format, so help and parser agree.
const char* const commonOptionHelp =
    "  -o, --output=FILE       write the result to FILE instead of standard output\n"
    "      --lf                end output lines with LF instead of CR LF\n"
    "      --format=FORMAT     txt or xlsx: an Excel workbook, one number a row as a\n"
    "                          text cell, a new sheet every 1,000,000 numbers;\n"
    "                          default: xlsx when FILE ends in .xlsx, else txt\n"
    "  -h, --help              display this help and exit\n";

// Shown only for commands whose usage contains '[FILE]'.
const char* const inputHelp =
    "With no FILE, or when FILE is -, read standard input. Several FILEs are read in turn, a\n"
    "line never running from one into the next. Input and output are GBK text, one number a\n"
    "line; a number file's lines end in CR LF (LF alone does not end a line). A workbook\n"
    "(.xlsx, .xlsm), a Word document (.docx) or a CSV file (.csv) is read by its cells,\n"
    "paragraphs or fields, each one a line; .xls, .doc, .pdf and other binaries are refused.\n";

// For a command that takes no FILE: it reads nothing, not even standard input.
const char* const outputHelp =
    "It reads no input. Its output is GBK text, one entry a line, lines ending in CR LF\n"
    "unless --lf is given.\n";

// Writes the message and a hint to --help, pointing at the command's own help when a command is
// named. 2 is the usage-error exit status.
int usageError(const std::string& message, const char* command = nullptr)
{
    std::fprintf(stderr, "%s: %s\n", program, message.c_str());
    if (command)
        std::fprintf(stderr, "Try '%s %s --help' for more information.\n", program, command);
    else
        std::fprintf(stderr, "Try '%s --help' for more information.\n", program);
    return 2;
}

// 1 is the exit status for any read or write failure.
int ioError(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", program, message.c_str());
    return 1;
}

// The numbering plan: --plan, else [Numbers] Plan in the sys.ini beside the program, else
// classic. run() has refused any other --plan value.
Plan planOf(const CommandLine& args)
{
    if (args.has("plan"))
        return NumberPlan::planNamed(QString::fromStdString(args.value("plan")));
    return NumberPlan::configured();
}

// Reads all operands into list, with pickup true only on the extract path. On failure it puts the
// exit status in status and returns false, so callers can return status directly.
bool load(const CommandLine& args, bool pickup, NumberList& list, int& status)
{
    std::string error;
    if (!NumberIo::read(args.operands(), pickup, list, error, planOf(args))) {
        status = ioError(error);
        return false;
    }
    return true;
}

// --format, else what the file's name asks for. run() has refused any other --format value.
FileFormat formatOf(const CommandLine& args, const std::string& path)
{
    // Any value other than "xlsx" means text here, so --format txt with -o a.xlsx still writes
    // text.
    if (args.has("format"))
        return args.value("format") == "xlsx" ? FileFormat::Xlsx : FileFormat::Text;
    return FileFormats::ofName(QString::fromLocal8Bit(path.c_str()));
}

int store(const NumberList& list, const CommandLine& args, const std::string& path)
{
    std::string error;
    // The third argument asks for CR LF line ends unless --lf was given.
    switch (NumberIo::write(list, path, !args.has("lf"), error, formatOf(args, path))) {
    case NumberIo::WriteResult::Written:
        return 0;
    case NumberIo::WriteResult::BrokenPipe:
        // The reader has all it wants (| head): end quietly.
        return 0;
    case NumberIo::WriteResult::Failed:
        break;
    }
    // Only Failed falls out of the switch, so only a real failure prints the error and gives 1.
    return ioError(error);
}

int storeOutput(const NumberList& list, const CommandLine& args)
{
    // Without -o the path is "-", which the help describes as standard output.
    return store(list, args, args.value("output", "-"));
}

// For a command that treats each number on its own: the numbers go from input to output a
// block at a time, select() choosing what each block writes, so the whole list is never held.
// Unless the output is one of the inputs, which must be read whole before it is truncated.
int stream(const CommandLine& args, bool pickup,
           const std::function<NumberList(const NumberList&)>& select)
{
    const std::string path = args.value("output", "-");
    if (NumberIo::isOneOf(path, args.operands())) {
        NumberList list;
        int status = 0;
        if (!load(args, pickup, list, status))
            return status;
        return storeOutput(select(list), args);
    }
    // Opened at the first block, so an input that cannot be read leaves an output file alone.
    NumberIo::Output output(path, !args.has("lf"), formatOf(args, path));
    // opened records whether the block callback ever ran, and result carries the write outcome out
    // of it.
    bool opened = false;
    std::string error;
    NumberIo::WriteResult result = NumberIo::WriteResult::Written;
    // The callback answers false once opening or writing is not Written, and from then on writes
    // nothing more.
    const bool read = NumberIo::readBlocks(
        args.operands(), pickup,
        [&](const NumberList& block) {
            if (!opened) {
                opened = true;
                result = output.open(error);
            }
            if (result == NumberIo::WriteResult::Written)
                result = output.write(select(block), error);
            return result == NumberIo::WriteResult::Written;
        },
        error, planOf(args));
    // A read failure is reported only while the output side is still fine; a failed write or
    // broken pipe is handled below instead.
    if (!read && result == NumberIo::WriteResult::Written)
        return ioError(error);
    // An input with no blocks never ran the callback, so the output is opened here and holds no
    // numbers.
    if (!opened)
        result = output.open(error);
    // Close runs only after a successful open and writes, and its outcome decides the status too.
    if (result == NumberIo::WriteResult::Written)
        result = output.close(error);
    // As in store, a broken pipe at open, write or close counts as success.
    switch (result) {
    case NumberIo::WriteResult::Written:
    case NumberIo::WriteResult::BrokenPipe:
        return 0;
    case NumberIo::WriteResult::Failed:
        break;
    }
    return ioError(error);
}

// Identity selection for the commands that pass every number through unchanged.
NumberList all(const NumberList& list)
{
    return list;
}

// A subcommand that loads whole lines, changes the list in place and writes it.
std::function<int(const CommandLine&)> inPlace(void (*operation)(NumberList&))
{
    // The function pointer is captured by value, and a null one just copies the input to the
    // output.
    return [operation](const CommandLine& args) {
        NumberList list;
        int status = 0;
        if (!load(args, false, list, status))
            return status;
        if (operation)
            operation(list);
        return storeOutput(list, args);
    };
}

int import(const CommandLine& args)
{
    // import and extract differ only in pickup: false keeps lines that are one number, true finds
    // numbers anywhere in the text.
    return stream(args, false, all);
}

int extract(const CommandLine& args)
{
    return stream(args, true, all);
}

int filter(const CommandLine& args)
{
    // Checked before any reading, so a missing option is a usage error (2) even when the inputs
    // are bad.
    if (!args.has("remove"))
        return usageError("missing --remove FILTERFILE", "filter");
    NumberList numbers;
    std::string error;
    // The filter file is read first, so an unreadable filter file fails before any input is read.
    if (!NumberIo::read({args.value("remove")}, false, numbers, error, planOf(args)))
        return ioError(error);
    NumberList list;
    int status = 0;
    if (!load(args, false, list, status))
        return status;
    ListOps::filtNum(list, numbers);
    return storeOutput(list, args);
}

// The carrier fields also take a carrier's name for its pattern.
QString carrierCriteria(const QString& criteria)
{
    // KeepEmptyParts keeps each field's position: 'mobile,,,,' splits into five fields with
    // 'mobile' in field 0.
    QStringList fields = criteria.split(QLatin1Char(','), Qt::KeepEmptyParts);
    const QString names[3][2] = {{QStringLiteral("mobile"), QStringLiteral("中国移动")},
                                 {QStringLiteral("unicom"), QStringLiteral("中国联通")},
                                 {QStringLiteral("telecom"), QStringLiteral("中国电信")}};
    const QString patterns[3] = {NumberPatterns::mobileMove, NumberPatterns::unicom,
                                 NumberPatterns::telecom};
    // Only the first three fields are carrier fields. The range fields pass through untouched, and
    // shorter criteria are not padded: 'unicom' alone becomes just the pattern.
    for (int i = 0; i < 3 && i < fields.size(); ++i) {
        // The English or Chinese name must match exactly, case included; anything else, an
        // explicit pattern too, is kept as typed.
        if (fields[i] == names[i][0] || fields[i] == names[i][1])
            fields[i] = patterns[i];
    }
    // The carrier patterns hold no commas, so joining keeps every field in its place.
    return fields.join(QLatin1Char(','));
}

int move(const CommandLine& args)
{
    // countOf counts each option once, so '--mask x --mask y' counts 1, is accepted, and the last
    // mask wins.
    const int kinds = args.countOf({"mask", "type", "carrier"});
    if (kinds != 1)
        return usageError("give exactly one of --mask, --type and --carrier", "move");
    using Move = MoveOps::MoveResult (*)(const NumberList&, const QString&, MoveOps::Stop, bool);
    Move select;
    QString criteria;
    if (args.has("mask")) {
        select = MoveOps::moveByNum;
        criteria = QString::fromLocal8Bit(args.value("mask").c_str());
    } else if (args.has("type")) {
        select = MoveOps::moveByType;
        criteria = QString::fromLocal8Bit(args.value("type").c_str());
    } else {
        select = MoveOps::moveBySP;
        criteria = carrierCriteria(QString::fromLocal8Bit(args.value("carrier").c_str()));
    }
    // Whether a number is selected depends on it alone, so the selection streams. The rest is
    // ordered by the condition that rejected each number, over the whole list, so it needs the
    // list whole.
    if (!args.has("rest")) {
        // The last argument is false here and true below, where result.unselected is used; only
        // .selected is written from each block.
        return stream(args, false, [select, &criteria](const NumberList& block) {
            return select(block, criteria, nullptr, false).selected;
        });
    }
    NumberList list;
    int status = 0;
    if (!load(args, false, list, status))
        return status;
    MoveOps::MoveResult result = select(list, criteria, nullptr, true);
    // The input list is released before writing, so only the two result lists stay in memory.
    list = NumberList();
    // The rest file is written first, and if that fails standard output gets nothing.
    status = store(result.unselected, args, args.value("rest"));
    if (status != 0)
        return status;
    return storeOutput(result.selected, args);
}

// The database "sms.db" beside the program unless --database names another.
QString databasePath(const CommandLine& args)
{
    return args.has("database") ? QString::fromLocal8Bit(args.value("database").c_str())
                                : SegmentDatabase::databasePath();
}

// A segment database refused or failing: one line, the file and why.
int databaseError(const QString& database, const QString& reason)
{
    // An empty reason falls back to a generic text, and simplified() collapses line breaks and
    // runs of spaces into single spaces.
    return ioError(database.toLocal8Bit().toStdString() + ": " +
                   (reason.isEmpty() ? QStringLiteral("cannot read the segment database") : reason)
                       .simplified()
                       .toLocal8Bit()
                       .toStdString());
}

int exportFiles(const CommandLine& args)
{
    // The first operand is the kind and every later one is an input, so 'export all a.txt b.txt'
    // reads a.txt and b.txt.
    const std::vector<std::string>& operands = args.operands();
    if (operands.empty())
        return usageError("missing export kind", "export");
    const std::string kind = operands.front();
    const std::vector<std::string> inputs(operands.begin() + 1, operands.end());
    const std::vector<std::string> kinds = {"all",   "carrier", "province", "city",
                                            "batch", "repeat",  "prefix"};
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
        return usageError("unknown export kind '" + kind + "'", "export");
    // The checks run in a fixed order, so only the first missing option is reported.
    if (!args.has("to"))
        return usageError("missing --to NAME", "export");
    if (kind == "batch" && !args.has("size"))
        return usageError("missing --size N", "export");
    if (kind == "prefix" && !args.has("digits"))
        return usageError("missing --digits N", "export");
    QString to = QString::fromLocal8Bit(args.value("to").c_str());
    // Workbooks with --format xlsx or a --to name ending in .xlsx, which the names then end in
    // instead of ".txt": --to list.xlsx writes list_5条.xlsx.
    const FileFormat format = formatOf(args, args.value("to"));
    // The extension is cut only when the name itself ends in .xlsx: 'list.xlsx' becomes 'list',
    // while --format xlsx with --to list keeps 'list'.
    if (format == FileFormat::Xlsx && FileFormats::ofName(to) == FileFormat::Xlsx) {
        to.chop(5);
        // '.xlsx' alone or 'out/.xlsx' would leave no file name.
        if (to.isEmpty() || to.endsWith(QLatin1Char('/')))
            return usageError("the --to name is empty", "export");
        // The rule below is about names cut of their extension; this one was.
        if (to.size() <= 4)
            to = QFileInfo(to).absoluteFilePath();
    }
    // saveNumberFile's rule: a name of four characters or fewer writes nothing.
    if (to.size() <= 4)
        return usageError("the --to name must be longer than four characters", "export");

    // Filled only for province and city; the other kinds get an empty table.
    QHash<QString, QString> areas;
    if (kind == "province" || kind == "city") {
        const QString database = databasePath(args);
        QString reason;
        if (!SegmentDatabase::open(database, QString(), QString(), QString(), &reason))
            return databaseError(database, reason);
        bool ok = false;
        areas = SegmentDatabase::areas(database, kind == "province", &ok, &reason);
        // Closed before ok is checked, so a failed lookup still closes the database.
        SegmentDatabase::close(database);
        if (!ok)
            return databaseError(database, reason);
    }

    NumberList list;
    std::string error;
    // Inputs are read only after the option checks and the database lookup, so those errors come
    // first.
    if (!NumberIo::read(inputs, false, list, error, planOf(args)))
        return ioError(error);
    ExportOps::Written written;
    // Each kind selects one ExportOps routine, and every routine reports into written: the files
    // made and those that failed.
    if (kind == "all")
        ExportOps::exportAll(list, to, written, format);
    else if (kind == "carrier")
        ExportOps::exportSP(list, to, written, planOf(args), format);
    else if (kind == "province" || kind == "city")
        ExportOps::exportByArea(list, to, areas, written, format);
    else if (kind == "batch")
        ExportOps::exportByBatch(list, to, QString::fromStdString(args.value("size")).toInt(),
                                 args.has("split"), written, format);
    else if (kind == "repeat")
        ExportOps::exportByRepeat(list, to, written, format);
    else
        ExportOps::exportBySeg(
            list, to, ExportOps::prefixLength(QString::fromStdString(args.value("digits"))),
            written, format);
    // Names go to standard output and are flushed before any failure line on standard error, so on
    // a shared terminal they come first.
    for (const QString& file : qAsConst(written.files))
        std::printf("%s\n", file.toLocal8Bit().constData());
    std::fflush(stdout);
    for (const QString& file : qAsConst(written.failed))
        ioError(file.toLocal8Bit().toStdString() + ": cannot write");
    // One unwritten file makes the status 1 even though the others were written.
    return written.failed.isEmpty() ? 0 : 1;
}

int segments(const CommandLine& args)
{
    // 'build' as the first operand hands everything, operands included, to SegmentCommands::build.
    if (!args.operands().empty() && args.operands().front() == "build")
        return SegmentCommands::build(args);
    if (!args.operands().empty())
        return usageError("unexpected operand '" + args.operands().front() + "'", "segments");
    // --info and --coverage each return early, ignoring --province, --city and --expand.
    if (args.countOf({"info", "coverage"}) > 1)
        return usageError("--info and --coverage exclude each other", "segments");
    if (args.has("info"))
        return SegmentCommands::info(databasePath(args));
    if (args.has("coverage"))
        return SegmentCommands::coverage(databasePath(args), planOf(args));
    const QString database = databasePath(args);
    QString reason;
    if (!SegmentDatabase::open(database, QString(), QString(), QString(), &reason))
        return databaseError(database, reason);
    bool ok = false;
    const QStringList found =
        SegmentDatabase::segments(database, QString::fromLocal8Bit(args.value("province").c_str()),
                                  QString::fromLocal8Bit(args.value("city").c_str()), &ok, &reason);
    SegmentDatabase::close(database);
    if (!ok)
        return databaseError(database, reason);
    const QStringList segmentsOfPlan = ImportOps::segmentsOfPlan(found, planOf(args));
    const NumberList list =
        args.has("expand") ? ImportOps::expandSegments(segmentsOfPlan) : NumberList(segmentsOfPlan);
    return storeOutput(list, args);
}

QString localPath(const std::string& name)
{
    // Relative operands are resolved against the current folder before they reach CompareOps.
    return QFileInfo(QString::fromLocal8Bit(name.c_str())).absoluteFilePath();
}

std::string local(const QString& text)
{
    return text.toLocal8Bit().toStdString();
}

// Prints each file's name as it is written; reports what could not be written. The exit status.
int finishFiles(const CompareOps::Report& report)
{
    // The paths printed during writing are flushed before error lines follow on standard error.
    std::fflush(stdout);
    // A folder that could not be made is reported alone and returns 1 before any read or write
    // failure is listed.
    if (!report.folderFailed.isEmpty())
        return ioError(local(report.folderFailed) + ": cannot create the folder");
    // Inputs a merge skipped because they are refused or damaged.
    for (const QString& message : report.readErrors)
        ioError(local(message));
    for (const QString& file : report.failed)
        ioError(local(file) + ": cannot write");
    return report.failed.isEmpty() && report.readErrors.isEmpty() ? 0 : 1;
}

// A report whose written callback prints each path as its file is produced, so names appear while
// work goes on.
CompareOps::Report printingReport()
{
    CompareOps::Report report;
    report.written = [](const QString& path) {
        std::printf("%s\n", path.toLocal8Bit().constData());
    };
    return report;
}

bool readable(const QString& path)
{
    QFile file(path);
    // The path must be a regular file that opens for reading, so a folder or an unreadable file
    // fails; QFile closes the file when it goes out of scope.
    return QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly);
}

// compare and split3: MAIN AUX --to DIR.
template <bool (*op)(const QString&, const QString&, const QString&, CompareOps::Report&,
                     const std::atomic<bool>*, Plan)>
int twoFiles(const CommandLine& args, const char* name)
{
    const std::vector<std::string>& operands = args.operands();
    // Exactly two operands: with 'a b c', 'c' is reported as the extra one.
    if (operands.size() < 2)
        return usageError("missing file operand", name);
    if (operands.size() > 2)
        return usageError("extra operand '" + operands[2] + "'", name);
    if (!args.has("to"))
        return usageError("missing --to DIR", name);
    const QString main = localPath(operands[0]);
    const QString aux = localPath(operands[1]);
    // As in the window, nothing is written unless both files can be read.
    for (const QString& file : {main, aux}) {
        if (!readable(file))
            return ioError(local(file) + ": cannot read");
    }
    CompareOps::Report report = printingReport();
    // nullptr is passed for the atomic flag, and false from op means the inputs could not be used.
    if (!op(main, aux, localPath(args.value("to")), report, nullptr, planOf(args))) {
        // A refused or damaged workbook says which and why.
        if (!report.readErrors.isEmpty())
            return ioError(local(report.readErrors.join(QLatin1Char('\n'))));
        // With no read error given, both paths are named, since the failure does not say which.
        return ioError(local(main) + ", " + local(aux) + ": cannot read");
    }
    return finishFiles(report);
}

int compareFiles(const CommandLine& args)
{
    // The CompareOps function is fixed at compile time as the template argument; only the name
    // used in messages differs.
    return twoFiles<CompareOps::export2File>(args, "compare");
}

int split3(const CommandLine& args)
{
    return twoFiles<CompareOps::export3File>(args, "split3");
}

int merge(const CommandLine& args)
{
    if (args.operands().empty())
        return usageError("missing file operand", "merge");
    if (!args.has("to"))
        return usageError("missing --to DIR", "merge");
    QStringList files;
    bool skipped = false;
    for (const std::string& operand : args.operands()) {
        const QString file = localPath(operand);
        // The merge skips a file it cannot read; the exit status still tells.
        if (!readable(file)) {
            ioError(local(file) + ": cannot read, skipped");
            skipped = true;
        }
        files.append(file);
    }
    CompareOps::Report report = printingReport();
    CompareOps::zhengHe(files, localPath(args.value("to")), report, nullptr, planOf(args));
    const int status = finishFiles(report);
    // A status from finishFiles takes precedence; otherwise a skipped input still makes it 1.
    return status != 0 ? status : (skipped ? 1 : 0);
}

const std::vector<Command>& commands()
{
    // Built once on the first call and kept for the program's life. run() and the program help go
    // through it in this order. The trailing true of compare, split3 and merge sets namesFiles,
    // which keeps -o, --lf and --format out of their options and help.
    static const std::vector<Command> table = {
        {"import",
         "keep the lines that are exactly one valid number",
         "[OPTION]... [FILE]...",
         "Keep each line that is exactly one valid mobile number, in input order, repeats\n"
         "included: what \"导入文件\" takes from a file.\n",
         {},
         "",
         import},
        {"extract",
         "find numbers anywhere in running text",
         "[OPTION]... [FILE]...",
         "Find every mobile number in running text (web pages, documents), in the order they\n"
         "occur, repeats included: what \"提取号码\" finds.\n",
         {},
         "",
         extract},
        {"sort",
         "sort ascending",
         "[OPTION]... [FILE]...",
         "Sort the numbers ascending (\"号码排序\").\n",
         {},
         "",
         inPlace(ListOps::sortNum)},
        {"shuffle",
         "shuffle into a fixed order",
         "[OPTION]... [FILE]...",
         "Shuffle the numbers (\"号码乱序\"). The same list always shuffles into the same order.\n",
         {},
         "",
         inPlace(ListOps::randomNum)},
        {"dedupe",
         "keep each distinct number once",
         "[OPTION]... [FILE]...",
         "Keep each distinct number once, in ascending order (\"清除重号\").\n",
         {},
         "",
         inPlace(ListOps::repeatFilter)},
        {"filter",
         "remove the numbers of a filter file",
         "--remove FILTERFILE [OPTION]... [FILE]...",
         "Remove the numbers listed in FILTERFILE (\"滤除号码\"): each valid line of it removes\n"
         "the first remaining occurrence of its number; everything else keeps its order.\n",
         {{"remove", 0, true}},
         "      --remove=FILTERFILE\n"
         "                          the numbers to remove, one a line (CR LF)\n",
         filter},
        {"move",
         "select numbers by digit mask, pattern or carrier",
         "(--mask|--type|--carrier) CRITERIA [--rest FILE] [OPTION]... [FILE]...",
         "Write the numbers that meet CRITERIA, in input order, and the others to --rest FILE\n"
         "when given: the selective moves of the workbench. CRITERIA is the moves' comma\n"
         "separated field list; an empty field sets no condition.\n",
         {{"mask", 0, true}, {"type", 0, true}, {"carrier", 0, true}, {"rest", 0, true}},
         "      --mask=CRITERIA     10 fields, digits 2 to 11 of the number, each a digit or\n"
         "                          empty: '3,,,,,,,,,8' selects 13........8\n"
         "      --type=CRITERIA     a substring, then regular expressions: ',([0-9])\\1{3},,'\n"
         "                          selects four equal digits in a row\n"
         "      --carrier=CRITERIA  5 fields: China Mobile, Unicom and Telecom (their patterns,\n"
         "                          or mobile/unicom/telecom), then the lowest and highest\n"
         "                          number of a range: 'mobile,,,,' or "
         "',,,13800000000,13899999999'\n"
         "      --rest=FILE         write the numbers not selected to FILE\n",
         move},
        {"export",
         "write the number files of an export",
         "KIND --to NAME [OPTION]... [FILE]...",
         "Write the files the workbench's export of KIND writes, and print their names.\n"
         "KIND is all, carrier, province, city, batch, repeat or prefix. Every file is named\n"
         "NAME, the export's own part, \"_\", its count of numbers and \"条.txt\", as in the\n"
         "workbench: NAME_联通号码_12条.txt, NAME-广东_3条.txt, NAME[25_1]_10条.txt, ...\n"
         "province and city look every number's first seven digits up in the segment\n"
         "database; numbers it does not know go to NAME-其他.\n"
         "With --format xlsx, or a NAME ending in .xlsx (cut off), every file is an Excel\n"
         "workbook named as above but ending in \"条.xlsx\": NAME_联通号码_12条.xlsx, ...\n",
         {{"to", 0, true},
          {"size", 0, true},
          {"split", 0, false},
          {"digits", 0, true},
          {"database", 0, true}},
         "      --to=NAME           the files' name, before \"_\" and the count; NAME.xlsx:\n"
         "                          workbooks\n"
         "      --size=N            batch: numbers in a batch\n"
         "      --split             batch: write every batch, not only the first\n"
         "      --digits=N          prefix: how many leading digits make the prefix\n"
         "      --database=FILE     province, city: the segment database (default: sms.db\n"
         "                          beside the program)\n",
         exportFiles},
        {"segments",
         "list the segments of a province or city; build the segment data",
         "[--province NAME] [--city NAME] [--expand] [OPTION]...\n"
         "  or:  tessary-cli segments --info|--coverage [--database FILE]\n"
         "  or:  tessary-cli segments build --from TABLE [--to DIR] [--encoding gbk]\n"
         "                              [--source TEXT] [--date TEXT]",
         "List the seven-digit segments the segment database knows, ascending, narrowed to a\n"
         "province and/or a city: what \"导入号段\" offers. With --expand, the ten thousand\n"
         "numbers of each segment instead.\n"
         "--info prints where the database's data comes from (source, date, segments; an\n"
         "older database says 来源未知); --coverage prints, for every three-digit block of the\n"
         "plan, how many of its segments the database places.\n"
         "build writes sms.db and sms.dat into DIR (default: the current folder) from TABLE,\n"
         "one segment a line: num,province,city,carrier, CSV with a header line. Carriers are\n"
         "移动/联通/电信/广电, 中国移动..., or mobile/unicom/telecom/broadcast; a virtual\n"
         "operator on a host (移动虚拟) counts as the host; empty: the numbering plan's. Every\n"
         "bad line is reported with its number, and any error writes nothing (exit status 1).\n",
         {{"province", 0, true},
          {"city", 0, true},
          {"expand", 0, false},
          {"database", 0, true},
          {"info", 0, false},
          {"coverage", 0, false},
          {"from", 0, true},
          {"to", 0, true},
          {"encoding", 0, true},
          {"source", 0, true},
          {"date", 0, true}},
         "      --province=NAME     only the segments of this province\n"
         "      --city=NAME         only the segments of this city\n"
         "      --expand            the numbers of the segments, not the segments\n"
         "      --database=FILE     the segment database (default: sms.db beside the program)\n"
         "      --info              where the data comes from, one key: value line each\n"
         "      --coverage          how much of each block of the plan the database places\n"
         "      --from=TABLE        build: the table of segments\n"
         "      --to=DIR            build: the folder for sms.db and sms.dat\n"
         "      --encoding=ENC      build: the table's encoding, utf-8 (default) or gbk\n"
         "      --source=TEXT       build: where the data comes from (default: the table's\n"
         "                          file name)\n"
         "      --date=TEXT         build: how fresh the data is (default: today)\n",
         segments},
        {"stats",
         "count a list's numbers by carrier, province, city and block",
         "[--by GROUP] [--format FORMAT] [--database FILE] [OPTION]... [FILE]...",
         "Print what \"号码统计\" shows: how many numbers, distinct numbers and numbers that\n"
         "repeat (each counted once), how many input lines were not one valid number, and the\n"
         "numbers of each carrier (as export by carrier files them; \"其他\" for none), province\n"
         "and city (from the segment database; \"未知\" for none) and three-digit block. Every\n"
         "group is listed in full. csv and json are UTF-8; table follows the terminal's locale.\n",
         {{"by", 0, true}, {"format", 0, true}, {"database", 0, true}},
         "      --by=GROUP          carrier, province, city, block or all (default)\n"
         "      --format=FORMAT     table (default, aligned for a terminal), csv (group,name,\n"
         "                          count lines under a header) or json (one object)\n"
         "      --database=FILE     province, city: the segment database (default: sms.db\n"
         "                          beside the program)\n",
         [](const CommandLine& args) {
             // stats gets the database path and plan resolved here and the parsed arguments for
             // everything else.
             return StatsCommand::run(args, databasePath(args), planOf(args));
         }},
        {"compare",
         "compare two number files",
         "MAIN AUX --to DIR",
         "Write the numbers of MAIN that AUX also holds to DIR/MAIN-相同号码文件.txt and the\n"
         "others to DIR/MAIN-不同号码文件.txt (MAIN without its extension), sorted, and print\n"
         "their names: \"导出两个文件\" of \"文件对比\". A number MAIN holds twice and AUX once\n"
         "goes to each file once. An empty result is written as one empty line.\n",
         {{"to", 0, true}},
         "      --to=DIR            the output folder (made when missing)\n",
         compareFiles,
         true},
        {"split3",
         "split two number files three ways",
         "MAIN AUX --to DIR",
         "Write the numbers MAIN and AUX share to DIR/文件交集, and each file's other numbers\n"
         "to DIR/MAIN-去除文件交集 and DIR/AUX-去除文件交集, each name followed by \"_\", its\n"
         "count and \"条.txt\", sorted, and print their names: \"导出三个文件\".\n",
         {{"to", 0, true}},
         "      --to=DIR            the output folder (made when missing)\n",
         split3,
         true},
        {"merge",
         "merge number files",
         "FILE... --to DIR",
         "Merge the FILEs into DIR/文件并集.txt (every number once, ascending),\n"
         "DIR/只出现过一次数据.txt (the numbers seen once) and DIR/至少重复一次号码文件.txt (the\n"
         "numbers seen more than once, by how often, then by number), and print their names:\n"
         "\"整合文件\". A FILE that cannot be read is skipped (exit status 1).\n",
         {{"to", 0, true}},
         "      --to=DIR            the output folder (made when missing)\n",
         merge,
         true},
    };
    // Returned by reference, so the Command entries stay valid for as long as callers use them.
    return table;
}

void printProgramHelp()
{
    std::printf("Usage: %s COMMAND [OPTION]... [FILE]...\n", program);
    std::printf("Work on lists of mainland-China mobile numbers as the Tessary workbench does,\n"
                "from scripts and servers.\n\nCommands:\n");
    // %-9s pads each name to nine columns so the summaries line up; the longest name, 'segments',
    // fits.
    for (const Command& c : commands())
        std::printf("  %-9s %s\n", c.name, c.summary);
    std::printf("\n%s", inputHelp);
    std::printf("\nOptions of every command:\n%s", commonOptionHelp);
    std::printf("\nWithout a command:\n"
                "  -h, --help              display this help and exit\n"
                "      --version           output version information and exit\n");
    std::printf("\nRun '%s COMMAND --help' for more about a command.\n", program);
    std::printf("Exit status: 0 on success, 1 on an input or output error, 2 on a usage "
                "error.\n\nExample:\n  %s extract page.txt | %s dedupe -o clean.txt\n",
                program, program);
}

// Replaces the input paragraph for namesFiles commands, which read only the files they are given.
const char* const fileCommandHelp =
    "A number file holds one number a line, GBK, lines ending in CR LF; other lines are\n"
    "ignored.\n";

void printCommandHelp(const Command& c)
{
    // namesFiles commands list their own options, the plan and -h, but nothing from
    // commonOptionHelp, matching what run() adds for them.
    if (c.namesFiles) {
        std::printf("Usage: %s %s %s\n%s\n%s\nOptions:\n%s%s  -h, --help              display "
                    "this help and exit\n",
                    program, c.name, c.usage, c.description, fileCommandHelp, c.optionHelp,
                    planHelp);
        return;
    }
    // The paragraph on FILE goes with a usage that takes FILEs.
    const bool readsFiles = std::strstr(c.usage, "[FILE]") != nullptr;
    // stats has a --format of its own in place of the workbook one.
    std::string common = commonOptionHelp;
    // The --format paragraph runs from its first line up to the -h line, so erasing that span also
    // removes its continuation lines. The bounds checks keep the erase from running when either
    // text is not found or they come in the other order.
    const std::size_t format = common.find("      --format=");
    const std::size_t help = common.find("  -h, --help");
    if (std::strcmp(c.name, "stats") == 0 && format != std::string::npos &&
        help != std::string::npos && format < help)
        common.erase(format, help - format);
    std::printf("Usage: %s %s %s\n%s\n%s\nOptions:\n%s%s%s", program, c.name, c.usage,
                c.description, readsFiles ? inputHelp : outputHelp, c.optionHelp, planHelp,
                common.c_str());
}

} // namespace

namespace Commands {

int run(int argc, char** argv)
{
    if (argc < 2)
        return usageError("missing command");
    const std::string first = argv[1];
    // Only argv[1] is checked for program help and --version; after a command name, -h is that
    // command's help.
    if (first == "--help" || first == "-h") {
        printProgramHelp();
        return 0;
    }
    if (first == "--version") {
        std::printf("%s (Tessary) %s\n", program, TESSARY_VERSION);
        return 0;
    }
    // Names are matched exactly, and the first table entry with that name wins.
    for (const Command& c : commands()) {
        if (first != c.name)
            continue;
        // A copy, so the shared options can be appended on each run without touching the table.
        std::vector<CommandLine::Option> options = c.options;
        if (!c.namesFiles) {
            options.push_back({"output", 'o', true});
            options.push_back({"lf", 0, false});
            // stats keeps the --format from its own table entry instead of the workbook one.
            if (std::strcmp(c.name, "stats") != 0)
                options.push_back({"format", 0, true});
        }
        // --plan and -h/--help are added to every command, namesFiles or not.
        options.push_back({"plan", 0, true});
        options.push_back({"help", 'h', false});
        CommandLine args(options);
        std::string error;
        if (!args.parse(argc, argv, 2, error))
            return usageError(error, c.name);
        // After a successful parse, --help wins over every later check, even a bad --plan or
        // --format.
        if (args.has("help")) {
            printCommandHelp(c);
            return 0;
        }
        // Checked once here, so planOf and the command can assume classic or current.
        if (args.has("plan") && args.value("plan") != "classic" && args.value("plan") != "current")
            return usageError("--plan must be classic or current", c.name);
        // stats has a --format of its own (table, csv, json).
        const bool ownFormat = std::strcmp(c.name, "stats") == 0;
        // --format csv, for example, is refused for sort but left to stats.
        if (!ownFormat && args.has("format") && args.value("format") != "txt" &&
            args.value("format") != "xlsx")
            return usageError("--format must be txt or xlsx", c.name);
        return c.run(args);
    }
    // A leading dash that is not -h, --help or --version is reported as an unrecognized option
    // rather than an unknown command.
    if (!first.empty() && first[0] == '-')
        return usageError("unrecognized option '" + first + "'");
    return usageError("unknown command '" + first + "'");
}

} // namespace Commands
