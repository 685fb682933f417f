#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

// The bytes of the served files, read once and shared by every request that hands them out;
// a file is read again when its size or modification time changes. Files above the size cap
// are never read, so one request cannot make the server hold more than the cap for it.
class FileCache
{
public:
    static constexpr std::uintmax_t defaultMaxFileSize = 256 * 1024 * 1024;

    explicit FileCache(std::uintmax_t maxFileSize = defaultMaxFileSize);

    // The bytes of the regular file path; null when it is none, cannot be read or is larger
    // than the cap. Safe to call from several threads.
    std::shared_ptr<const std::string> bytes(const std::filesystem::path& path);

    std::uintmax_t maxFileSize() const { return m_maxFileSize; }

private:
    struct Entry
    {
        std::mutex loading; // one reader per file; the others wait for its bytes
        std::uintmax_t size = 0;
        std::filesystem::file_time_type modified;
        std::shared_ptr<const std::string> bytes;
    };

    bool read(const std::filesystem::path& path, std::uintmax_t size, std::string& content) const;

    const std::uintmax_t m_maxFileSize;
    std::mutex m_mutex;
    std::map<std::filesystem::path, std::shared_ptr<Entry>> m_entries;
};
