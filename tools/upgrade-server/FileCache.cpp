#include "FileCache.h"

#include <fstream>

namespace fs = std::filesystem;

FileCache::FileCache(std::uintmax_t maxFileSize) : m_maxFileSize(maxFileSize) {}

std::shared_ptr<const std::string> FileCache::bytes(const fs::path& path)
{
    std::error_code error;
    if (path.empty() || !fs::is_regular_file(path, error))
        return nullptr;
    std::shared_ptr<Entry> entry;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::shared_ptr<Entry>& slot = m_entries[path];
        if (!slot)
            slot = std::make_shared<Entry>();
        entry = slot;
    }
    std::lock_guard<std::mutex> lock(entry->loading);
    const std::uintmax_t size = fs::file_size(path, error);
    if (error)
        return nullptr;
    const fs::file_time_type modified = fs::last_write_time(path, error);
    if (error)
        return nullptr;
    if (entry->bytes && entry->size == size && entry->modified == modified)
        return entry->bytes;
    // A changed or vanished file no longer keeps its old bytes.
    entry->bytes.reset();
    if (size > m_maxFileSize)
        return nullptr;
    auto content = std::make_shared<std::string>();
    if (!read(path, size, *content))
        return nullptr;
    // Stamped with what was seen before reading: a write during the read shows up as a change
    // on the next request, which then reads the file again.
    entry->size = size;
    entry->modified = modified;
    entry->bytes = std::move(content);
    return entry->bytes;
}

bool FileCache::read(const fs::path& path, std::uintmax_t size, std::string& content) const
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    content.resize(static_cast<std::size_t>(size));
    in.read(content.data(), static_cast<std::streamsize>(size));
    content.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad())
        return false;
    // A file that grew while being read is still held to the cap.
    if (content.size() == size) {
        char more[65536];
        while (in.read(more, sizeof more) || in.gcount() > 0) {
            if (content.size() + static_cast<std::size_t>(in.gcount()) > m_maxFileSize)
                return false;
            content.append(more, static_cast<std::size_t>(in.gcount()));
        }
    }
    return !in.bad();
}
