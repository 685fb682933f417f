#pragma once

#include <string>

// Signatures over what the upgrade server hands out (Ed25519, libsodium), shared by the server
// that signs and the client that checks. A signature covers a fixed domain prefix, the file's
// name, the SHA-256 of its content and the version it is for (empty for files without one), so
// it cannot be replayed for another file or another version. Keys and signatures travel as
// base64 lines. Byte strings throughout: no Qt, so the server links it as it is.
namespace UpdateSignature {

// The reply's result keys: the signature (base64), and for the upgrader the version it is.
extern const char* const signatureKey;
extern const char* const versionKey;

// The exact bytes that are signed.
std::string message(const std::string& fileName, const std::string& content,
                    const std::string& version);

// A detached signature (raw bytes) with a raw secret key; empty when the key is not one.
std::string sign(const std::string& secretKey, const std::string& fileName,
                 const std::string& content, const std::string& version);
// True only when signature (raw) verifies for this file, content and version under publicKey.
bool verify(const std::string& publicKey, const std::string& signature, const std::string& fileName,
            const std::string& content, const std::string& version);

std::string toBase64(const std::string& raw);
// Blanks and line ends around the text are ignored; false on anything else that is not base64.
bool fromBase64(const std::string& text, std::string& raw);
// A base64 public key line to its raw bytes; false unless it is exactly one key.
bool parsePublicKey(const std::string& line, std::string& publicKey);

// Writes a new key pair: dir/upgrade.key (the secret key as a base64 line, mode 0600) and
// dir/upgrade.pub (the public key as a base64 line). Each goes through a temporary file; an
// existing key is never overwritten. False with a reason otherwise.
bool makeKeyPair(const std::string& dir, std::string& error);
// Reads a secret key file made by makeKeyPair; false with a reason.
bool readSecretKey(const std::string& path, std::string& secretKey, std::string& error);

// Whether offered is a newer version than installed: dotted numbers compared part by part
// (1.9 before 1.10); an empty installed version is older than any. Anything else is not newer.
bool isNewer(const std::string& offered, const std::string& installed);

} // namespace UpdateSignature
