#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FileFormat.h"
#include "NumberList.h"
#include "NumberPlan.h"
#include "NumberWriter.h"

class XlsxWriter;

// Number files in and out of the command-line tool, through plain file descriptors: "-" is
// standard input or output.
namespace NumberIo {

// Appends the numbers of each input in turn (a line never runs from one file into the next):
// whole lines, or numbers anywhere in the text with pickup, by the numbering plan given. False
// with a message naming the file when one cannot be read.
bool read(const std::vector<std::string>& inputs, bool pickup, NumberList& out, std::string& error,
          Plan plan = Plan::Classic);

// The same, handing the numbers to consume a block at a time as they are found, so a command
// that treats each number on its own never holds the whole list. consume returns false to
// stop reading (its own error).
bool readBlocks(const std::vector<std::string>& inputs, bool pickup,
                const std::function<bool(const NumberList& block)>& consume, std::string& error,
                Plan plan = Plan::Classic);

enum class WriteResult { Written, BrokenPipe, Failed };

// An output file ("-" or empty: standard output); lists written to it one after another, one
// number a line, or as a workbook one number a row. A regular file is replaced only when closed
// without error: until then the lines go to a temporary file beside it, removed if the output
// is abandoned. A workbook is put together at close(); one for standard output or a pipe is
// made in a temporary file first and then copied there, and never written to a terminal.
class Output
{
public:
    Output(const std::string& path, bool crlf, FileFormat format = FileFormat::Text);
    ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    WriteResult open(std::string& error);
    WriteResult write(const NumberList& list, std::string& error);
    // Closes a file and puts it in place; a failure to write its last bytes shows here.
    WriteResult close(std::string& error);

private:
    WriteResult failed(std::string& error);
    // Every byte to the output; false with m_error set when it fails.
    bool writeBytes(const char* data, std::size_t size);
    WriteResult openWorkbook(bool direct, std::string& error);
    WriteResult closeWorkbook(std::string& error);

    std::string m_path;
    std::string m_target; // the file replaced: m_path, or the file a link at m_path names
    std::string m_temp;   // the file written until it is put in place
    std::string m_name;
    bool m_standard;
    int m_fd = -1;
    int m_error = 0;
    NumberWriter m_writer;
    FileFormat m_format;
    std::unique_ptr<XlsxWriter> m_xlsx;
    // The file the workbook is put together in when it is then copied to the output.
    std::string m_workbook;
};

// Writes the list to path as above. On failure error names the file.
WriteResult write(const NumberList& list, const std::string& path, bool crlf, std::string& error,
                  FileFormat format = FileFormat::Text);

// Whether path names the same file as one of inputs (so writing it must wait until they are
// read).
bool isOneOf(const std::string& path, const std::vector<std::string>& inputs);

} // namespace NumberIo
