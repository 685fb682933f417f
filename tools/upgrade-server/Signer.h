#pragma once

#include <string>

#include "UpgradeServer.h"

// Signs what another updater hands out: every delivered file gets its signature in the reply's
// result values (extra keys, which clients that do not check them ignore), and the upgrader
// also the version it is signed for. Requests and the files themselves are passed through.
class Signer : public UpgradeServer::Updater
{
public:
    // secretKey: raw Ed25519 secret key; version: the version the served upgrader is.
    Signer(const UpgradeServer::UpdaterPtr& inner, const std::string& secretKey,
           const std::string& version);

    bool readFile(const std::string& fileName, const UpgradeServer::StringMap& params,
                  std::string& content, UpgradeServer::StringMap& result,
                  const Ice::Current& current) override;
    bool writeFile(const std::string& fileName, const UpgradeServer::StringMap& params,
                   const std::string& content, UpgradeServer::StringMap& result,
                   const Ice::Current& current) override;

private:
    UpgradeServer::UpdaterPtr m_inner;
    std::string m_secretKey;
    std::string m_version;
};
