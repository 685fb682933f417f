#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

// The arguments of one subcommand, GNU style: options and operands in any order, "--" ends
// the options, "-" is an operand (standard input). Long options take "--name=value" or
// "--name value", short ones "-o value" or "-ovalue".
class CommandLine
{
public:
    struct Option
    {
        std::string longName;
        char shortName; // 0 when there is none
        bool takesValue;
    };

    explicit CommandLine(std::vector<Option> options);

    // False with a message for the user (without the program name) on a usage error.
    bool parse(int argc, char** argv, int first, std::string& error);

    bool has(const std::string& longName) const { return m_flags.count(longName) != 0; }
    // The last value given, or fallback.
    std::string value(const std::string& longName, const std::string& fallback = {}) const;
    // How many of the named options were given.
    int countOf(const std::vector<std::string>& longNames) const;
    const std::vector<std::string>& operands() const { return m_operands; }

private:
    const Option* findLong(const std::string& name) const;
    const Option* findShort(char name) const;

    std::vector<Option> m_options;
    std::set<std::string> m_flags;
    std::map<std::string, std::string> m_values;
    std::vector<std::string> m_operands;
};
