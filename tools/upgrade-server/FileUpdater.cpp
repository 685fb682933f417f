/*
 * Answers an Ice client's file requests from one folder. readFile resolves the requested name
 * against the canonical folder and takes the bytes from the shared FileCache. For files other than
 * Update.xml, it books their size in the ReplyBudget before copying them into the reply.
 * Update.xml instead carries an IsUpdate decision from isUpdate. setLimits swaps the cache and
 * budget that readFile reads without a lock, so it belongs before requests arrive; writeFile
 * refuses everything.
 */
#include "FileUpdater.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <vector>

#include "PrintableName.h"

namespace fs = std::filesystem;

namespace {

// "1.10.2" -> {1, 10, 2}; false when a part is not a number.
bool numericParts(const std::string& version, std::vector<unsigned long>& parts)
{
    // Appends to parts without clearing it, so callers pass empty vectors. An empty part, as in
    // "1..2", rejects the whole version, and an empty string yields no parts and false.
    std::stringstream in(version);
    std::string part;
    while (std::getline(in, part, '.')) {
        if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos)
            return false;
        parts.push_back(std::strtoul(part.c_str(), nullptr, 10));
    }
    return !parts.empty();
}

// Dispatch threads print at the same time: one write per line keeps the lines whole.
void printLine(const std::string& line)
{
    std::cout << line + "\n" << std::flush;
}

} // namespace

// The folder is made canonical here so resolve can compare it element by element with canonical
// results; this overload throws when that fails.
FileUpdater::FileUpdater(const fs::path& folder, const std::string& currentVersion)
    : m_folder(fs::weakly_canonical(folder)), m_currentVersion(currentVersion)
{
}

std::string FileUpdater::isUpdate(const std::string& clientVersion,
                                  const std::string& currentVersion)
{
    if (currentVersion.empty())
        return "no";
    std::vector<unsigned long> client;
    std::vector<unsigned long> current;
    // Numbered versions compare part by part (1.9 is older than 1.10); others only by equality.
    if (numericParts(clientVersion, client) && numericParts(currentVersion, current)) {
        // Padding the shorter list with zeros makes 1.2 and 1.2.0 equal: {1,2,0} is not less than
        // {1,2,0}, so the answer is "no". {1,9} against {1,10} compares lexicographically and
        // gives "yes".
        client.resize(std::max(client.size(), current.size()));
        current.resize(client.size());
        return client < current ? "yes" : "no";
    }
    // A missing or non-numeric client version, e.g. "" against "1.0", differs and gets "yes".
    return clientVersion == currentVersion ? "no" : "yes";
}

fs::path FileUpdater::resolve(const std::string& fileName) const
{
    // A name with an embedded NUL is refused before it reaches the filesystem.
    if (fileName.empty() || fileName.find('\0') != std::string::npos)
        return fs::path();
    std::error_code error;
    const fs::path path = fs::weakly_canonical(m_folder / fs::path(fileName), error);
    if (error)
        return fs::path();
    // Inside the folder, after "..", absolute names and symbolic links are resolved.
    const auto mismatch = std::mismatch(m_folder.begin(), m_folder.end(), path.begin(), path.end());
    // Every folder element must match the start of the path, and the path must go on past it. With
    // folder /srv/files, "../x" becomes /srv/x and differs at "files", while "." resolves to the
    // folder itself; both give an empty path.
    if (mismatch.first != m_folder.end() || mismatch.second == path.end())
        return fs::path();
    return path;
}

void FileUpdater::setLimits(std::shared_ptr<FileCache> cache, const ReplyBudgetPtr& budget)
{
    m_cache = std::move(cache);
    m_budget = budget;
}

// Copies the shared cached bytes into content; false when the cache has none for the path, as for
// the empty path resolve returns on refusal.
bool FileUpdater::readBytes(const fs::path& path, std::string& content) const
{
    const std::shared_ptr<const std::string> bytes = m_cache->bytes(path);
    if (!bytes)
        return false;
    content = *bytes;
    return true;
}

bool FileUpdater::readFile(const std::string& fileName, const UpgradeServer::StringMap& params,
                           std::string& content, UpgradeServer::StringMap& result,
                           const Ice::Current& current)
{
    content.clear();
    result.clear();
    // Update.xml always succeeds, skips the reply budget and carries IsUpdate even when the folder
    // has no such file.
    if (fileName == "Update.xml") {
        const auto version = params.find("Version");
        result["IsUpdate"] =
            isUpdate(version == params.end() ? std::string() : version->second, m_currentVersion);
        // The folder's own Update.xml when it has one; otherwise a short description.
        if (!readBytes(resolve(fileName), content))
            content = "<Update><Version>" + m_currentVersion + "</Version></Update>";
        printLine("readFile Update.xml: IsUpdate " + result["IsUpdate"]);
        return true;
    }
    const std::shared_ptr<const std::string> bytes = m_cache->bytes(resolve(fileName));
    // Waits while replies that clients have not taken yet fill the budget.
    const bool found = bytes && (!m_budget || m_budget->reserve(current, bytes->size()));
    if (found)
        content = *bytes;
    else if (bytes)
        result["Error"] = "busy, try again later";
    // Client-sent names go through printableName so their control bytes cannot disturb the output.
    printLine("readFile " + printableName(fileName) + ": " +
              (found   ? std::to_string(content.size()) + " bytes"
               : bytes ? "busy"
                       : "refused"));
    return found;
}

bool FileUpdater::writeFile(const std::string& fileName, const UpgradeServer::StringMap&,
                            const std::string&, UpgradeServer::StringMap& result,
                            const Ice::Current&)
{
    result.clear();
    result["Error"] = "this server does not accept files";
    printLine("writeFile " + printableName(fileName) + ": refused");
    return false;
}
