/*
 * Parses one subcommand's arguments against a fixed option table. parse walks argv once from a
 * given index, matches each dash argument through findLong or findShort, and records the option in
 * the flag set, its value in the value map and every other argument as an operand. has, value and
 * countOf only read what parse recorded. A failed parse stops at the first error and keeps
 * whatever it had recorded up to then.
 */
#include "CommandLine.h"

CommandLine::CommandLine(std::vector<Option> options) : m_options(std::move(options)) {}

const CommandLine::Option* CommandLine::findLong(const std::string& name) const
{
    // Linear scan where the first match wins, so with duplicate long names the earlier table entry
    // is used.
    for (const Option& o : m_options) {
        if (o.longName == name)
            return &o;
    }
    return nullptr;
}

const CommandLine::Option* CommandLine::findShort(char name) const
{
    for (const Option& o : m_options) {
        // An option without a short letter stores 0, so it is skipped rather than matched.
        if (o.shortName != 0 && o.shortName == name)
            return &o;
    }
    return nullptr;
}

std::string CommandLine::value(const std::string& longName, const std::string& fallback) const
{
    const auto it = m_values.find(longName);
    // Only value-taking options are stored here, so a flag such as --lf always yields fallback;
    // has() is the test for flags.
    return it == m_values.end() ? fallback : it->second;
}

int CommandLine::countOf(const std::vector<std::string>& longNames) const
{
    int n = 0;
    // Each name counts at most once however often it was repeated: '--mask a --mask b' counts 1.
    for (const std::string& name : longNames)
        n += has(name) ? 1 : 0;
    return n;
}

bool CommandLine::parse(int argc, char** argv, int first, std::string& error)
{
    bool optionsEnded = false;
    for (int i = first; i < argc; ++i) {
        const std::string arg = argv[i];
        // Plain words, a lone '-' and the empty string are operands; '-o' and '--x' go on to
        // option matching.
        if (optionsEnded || arg == "-" || arg.size() < 2 || arg[0] != '-') {
            m_operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const Option* option = nullptr;
        std::string inlineValue;
        bool hasInline = false;
        if (arg[1] == '-') {
            // For '--output=a.txt' the body is 'output=a.txt', eq is 6 and the name is 'output';
            // with no '=' eq is npos and the name is the whole body.
            const std::string body = arg.substr(2);
            const size_t eq = body.find('=');
            const std::string name = body.substr(0, eq);
            option = findLong(name);
            if (!option) {
                error = "unrecognized option '--" + name + "'";
                return false;
            }
            if (eq != std::string::npos) {
                // '--lf=1' is refused rather than having its value ignored, while '--output=' is
                // accepted with an empty value.
                if (!option->takesValue) {
                    error = "option '--" + name + "' doesn't allow an argument";
                    return false;
                }
                inlineValue = body.substr(eq + 1);
                hasInline = true;
            }
        } else {
            // Short options are not bundled: in '-hx' the rest is either the value of -h or an
            // error that names 'x'.
            option = findShort(arg[1]);
            if (!option) {
                error = std::string("invalid option -- '") + arg[1] + "'";
                return false;
            }
            if (arg.size() > 2) {
                if (!option->takesValue) {
                    error = std::string("invalid option -- '") + arg[2] + "'";
                    return false;
                }
                inlineValue = arg.substr(2);
                hasInline = true;
            }
        }
        m_flags.insert(option->longName);
        if (!option->takesValue)
            continue;
        if (!hasInline) {
            if (i + 1 >= argc) {
                error = "option '--" + option->longName + "' requires an argument";
                return false;
            }
            // The next argument is taken whole even if it starts with '-' or is '--', and the
            // pre-increment makes the loop skip it.
            inlineValue = argv[++i];
        }
        // Repeats overwrite, so the last value wins: '-o a -o b' leaves 'b'.
        m_values[option->longName] = inlineValue;
    }
    return true;
}
