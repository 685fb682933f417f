#include "ProcessRunner.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QStringList>

extern char** environ;

namespace ProcessRunner {

namespace {

constexpr char captureFileName[] = "popen.log";

// Windows command-line rules as far as callers use them: blanks separate words, double
// quotes group blanks into a word and are dropped, so "C:/a b/x" stays one program path.
QStringList splitCommandLine(const QString& commandLine)
{
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (const QChar c : commandLine) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            inWord = true; // "" is an empty argument, not nothing
            continue;
        }
        if (!quoted && (c == QLatin1Char(' ') || c == QLatin1Char('\t'))) {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
            continue;
        }
        word.append(c);
        inWord = true;
    }
    if (inWord)
        words.append(word);
    return words;
}

// Starts words[0] (looked up on PATH when it has no slash) in a new session with the capture
// as standard output and error. Returns the child's pid, or -1 when it could not be started.
pid_t spawn(const QStringList& words, int captureFd)
{
    std::vector<QByteArray> encoded;
    encoded.reserve(static_cast<std::size_t>(words.size()));
    for (const QString& word : words)
        encoded.push_back(QFile::encodeName(word));
    std::vector<char*> argv;
    for (QByteArray& word : encoded)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (captureFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, captureFd, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, captureFd, STDERR_FILENO);
    } else {
        // No capture file: the program still starts, its output goes nowhere.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    // Standard input last, so it cannot clobber a capture descriptor that happens to be 0.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The calling thread's blocked signals and any ignored ones (libcurl ignores SIGPIPE
    // while it works) would otherwise carry over into an unrelated program.
    sigset_t noSignals;
    sigemptyset(&noSignals);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    sigset_t allSignals;
    sigfillset(&allSignals);
    posix_spawnattr_setsigdefault(&attributes, &allSignals);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    const int error = posix_spawnp(&pid, argv.front(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

// Polls until the child has ended or the wait is over; always looks once more at the end.
// A negative wait waits for the end, as an infinite wait does on Windows.
bool waitForExit(pid_t pid, int waitMilliseconds, int& status)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(waitMilliseconds, 0));
    auto step = std::chrono::milliseconds(1);
    for (;;) {
        const pid_t result = waitpid(pid, &status, waitMilliseconds < 0 ? 0 : WNOHANG);
        if (result == pid)
            return true;
        if (result < 0 && errno != EINTR)
            return false;
        if (waitMilliseconds < 0)
            continue;
        const auto now = Clock::now();
        if (now >= deadline)
            return false;
        std::this_thread::sleep_for(std::min<Clock::duration>(step, deadline - now));
        step = std::min(step * 2, std::chrono::milliseconds(16));
    }
}

// The program outlives the wait; someone must still collect its exit status, or it stays
// in the process table as a zombie until this process ends.
void reapInBackground(pid_t pid)
{
    try {
        std::thread([pid] {
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // Out of threads: the child becomes a zombie at worst, the start itself succeeded.
    }
}

} // namespace

Capture runCommand(const QString& commandLine, int waitMilliseconds, int& exitCode,
                   bool inheritHandles)
{
    // The capture is handed to the child explicitly; nothing else needs inheriting here.
    Q_UNUSED(inheritHandles)
    if (commandLine.isEmpty())
        return Capture();

    // Close-on-exec, so programs started by other threads meanwhile do not hold it open.
    const int captureFd = ::open(captureFileName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    const QStringList words = splitCommandLine(commandLine);
    const pid_t pid = words.isEmpty() ? -1 : spawn(words, captureFd);
    if (captureFd >= 0)
        ::close(captureFd);
    if (pid < 0)
        return Capture();

    int status = 0;
    if (!waitForExit(pid, waitMilliseconds, status)) {
        reapInBackground(pid);
        return Capture();
    }
    if (WIFEXITED(status))
        exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        exitCode = 128 + WTERMSIG(status);
    return Capture(std::fopen(captureFileName, "rt"));
}

} // namespace ProcessRunner
