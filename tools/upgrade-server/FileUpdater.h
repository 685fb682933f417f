#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "FileCache.h"
#include "ReplyBudget.h"
#include "UpgradeServer.h"

// Serves the files of one folder: readFile hands out a file's bytes, and for "Update.xml"
// also the update decision for the client's version. Names that leave the folder are refused;
// nothing is ever written.
class FileUpdater : public UpgradeServer::Updater
{
public:
    // currentVersion empty: no update is ever offered.
    FileUpdater(const std::filesystem::path& folder, const std::string& currentVersion);

    bool readFile(const std::string& fileName, const UpgradeServer::StringMap& params,
                  std::string& content, UpgradeServer::StringMap& result,
                  const Ice::Current& current) override;
    bool writeFile(const std::string& fileName, const UpgradeServer::StringMap& params,
                   const std::string& content, UpgradeServer::StringMap& result,
                   const Ice::Current& current) override;

    // "no" when a client of version clientVersion needs no update to currentVersion.
    static std::string isUpdate(const std::string& clientVersion,
                                const std::string& currentVersion);

    // Where the files' bytes come from (with its size cap), and the bound on replies not yet
    // taken by their clients (none: no bound). Set before the servant is added.
    void setLimits(std::shared_ptr<FileCache> cache, const ReplyBudgetPtr& budget);

private:
    // The file fileName names inside the folder; empty when it names none or leaves it.
    std::filesystem::path resolve(const std::string& fileName) const;
    bool readBytes(const std::filesystem::path& path, std::string& content) const;

    std::filesystem::path m_folder;
    std::string m_currentVersion;
    std::shared_ptr<FileCache> m_cache = std::make_shared<FileCache>();
    ReplyBudgetPtr m_budget;
};
