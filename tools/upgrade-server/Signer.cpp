/*
 * Wraps another updater and, after each successful read, adds a base64 signature over the file
 * name, the content and a version to the result map; writes pass straight through.
 */
#include "Signer.h"

#include "UpdateSignature.h"

Signer::Signer(const UpgradeServer::UpdaterPtr& inner, const std::string& secretKey,
               const std::string& version)
    : m_inner(inner), m_secretKey(secretKey), m_version(version)
{
}

bool Signer::readFile(const std::string& fileName, const UpgradeServer::StringMap& params,
                      std::string& content, UpgradeServer::StringMap& result,
                      const Ice::Current& current)
{
    // A failed read returns as is, unsigned, with whatever result the inner updater set.
    if (!m_inner->readFile(fileName, params, content, result, current))
        return false;
    // The upgrader is bound to the version it is, so an older one cannot be passed off later.
    const std::string version = fileName == "Upgrade.exe" ? m_version : std::string();
    if (fileName == "Upgrade.exe")
        result[UpdateSignature::versionKey] = version;
    result[UpdateSignature::signatureKey] =
        UpdateSignature::toBase64(UpdateSignature::sign(m_secretKey, fileName, content, version));
    return true;
}

bool Signer::writeFile(const std::string& fileName, const UpgradeServer::StringMap& params,
                       const std::string& content, UpgradeServer::StringMap& result,
                       const Ice::Current& current)
{
    return m_inner->writeFile(fileName, params, content, result, current);
}
