/*
 * Builds and checks Ed25519 signatures with libsodium. The signed bytes are a domain prefix, a
 * file name, the SHA-256 of the content and a version. sign and verify both build their bytes
 * through message, so signer and checker see identical input. Keys and signatures are raw byte
 * strings in memory and base64 lines on disk: makeKeyPair writes them through writeNew, and
 * readSecretKey or parsePublicKey read them back. isNewer compares dotted numeric versions once
 * numericParts has rejected anything else.
 */
#include "UpdateSignature.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace UpdateSignature {

const char* const signatureKey = "Signature";
const char* const versionKey = "SignedVersion";

namespace {

// The NUL ends the prefix, so no file name can be read as a continuation of it.
const char domain[] = "Tessary-upgrade-signature-v1";

bool ready()
{
    // libsodium makes repeated and concurrent calls safe; the result is kept for later calls.
    static const bool initialised = sodium_init() >= 0;
    // sodium_init returns 0 on first success, 1 when already initialised and -1 on failure, so ">=
    // 0" accepts both successes.
    return initialised;
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const auto last = text.find_last_not_of(" \t\r\n");
    // "\t ab \n" gives first 2 and last 3, so two characters are kept: "ab". Text with nothing but
    // blanks gives an empty string.
    return text.substr(first, last - first + 1);
}

// Writes content to path through a temporary file in the same folder, created 0600; an
// existing path is left alone (link() does not replace).
bool writeNew(const std::string& path, const std::string& content, std::string& error)
{
    // mkstemp needs a writable, NUL-terminated template ending in six X characters and fills them
    // in place, hence the vector copy.
    std::string pattern = path + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    const std::string temporary(name.data());
    // fchmod forces owner read/write only, whatever the umask.
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    size_t written = 0;
    while (ok && written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        // A write interrupted by a signal is retried rather than counted as a failure.
        if (n < 0 && errno == EINTR)
            continue;
        // A zero-byte write counts as failure, so the loop cannot spin without progress.
        ok = n > 0;
        if (ok)
            written += size_t(n);
    }
    ok = ok && ::fsync(fd) == 0;
    // errno is saved before close, so close cannot overwrite the cause of a failed write or fsync.
    const int saved = errno;
    ok = (::close(fd) == 0) && ok;
    // link fails when path already exists, so an existing file is never replaced. The temporary
    // name is unlinked on every outcome, leaving only path.
    if (ok && ::link(temporary.c_str(), path.c_str()) != 0) {
        error = path + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    ::unlink(temporary.c_str());
    if (!ok)
        error = path + ": " + std::strerror(saved ? saved : EIO);
    return ok;
}

bool numericParts(const std::string& version, std::vector<unsigned long>& parts)
{
    // Each part is limited to 9 digits, so the largest value, 999999999, fits an unsigned long
    // even at 32 bits. Parts are appended, so callers pass empty vectors. "1.10.3" gives {1, 10,
    // 3}, while "1..2", "1.a" and "" are rejected.
    if (version.empty() || version.size() > 64)
        return false;
    std::stringstream in(version);
    std::string part;
    while (std::getline(in, part, '.')) {
        if (part.empty() || part.size() > 9 ||
            part.find_first_not_of("0123456789") != std::string::npos)
            return false;
        parts.push_back(std::strtoul(part.c_str(), nullptr, 10));
    }
    // "1." leaves an empty last part that getline does not report.
    return !parts.empty() && version.back() != '.';
}

} // namespace

std::string message(const std::string& fileName, const std::string& content,
                    const std::string& version)
{
    // Layout: prefix with its NUL, fileName, NUL, the 32-byte digest, NUL, then version
    // unterminated. For "sms.db" with an empty version that is 29 + 6 + 1 + 32 + 1 = 69 bytes.
    unsigned char digest[crypto_hash_sha256_BYTES];
    ready();
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(content.data()),
                       content.size());
    std::string text(domain, sizeof domain); // with its NUL
    text += fileName;
    text += '\0';
    text.append(reinterpret_cast<const char*>(digest), sizeof digest);
    text += '\0';
    text += version;
    return text;
}

std::string sign(const std::string& secretKey, const std::string& fileName,
                 const std::string& content, const std::string& version)
{
    // Any key that is not exactly crypto_sign_SECRETKEYBYTES (64) long is rejected before
    // libsodium reads a fixed-size buffer from it.
    if (!ready() || secretKey.size() != crypto_sign_SECRETKEYBYTES)
        return std::string();
    const std::string text = message(fileName, content, version);
    unsigned char signature[crypto_sign_BYTES];
    if (crypto_sign_detached(signature, nullptr,
                             reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                             reinterpret_cast<const unsigned char*>(secretKey.data())) != 0)
        return std::string();
    // Always crypto_sign_BYTES (64) raw bytes; callers base64 them for transport.
    return std::string(reinterpret_cast<const char*>(signature), sizeof signature);
}

bool verify(const std::string& publicKey, const std::string& signature, const std::string& fileName,
            const std::string& content, const std::string& version)
{
    // Length checks come first because libsodium reads exactly 32 key bytes and 64 signature
    // bytes. An empty key, as when none is pinned, therefore never verifies.
    if (!ready() || publicKey.size() != crypto_sign_PUBLICKEYBYTES ||
        signature.size() != crypto_sign_BYTES)
        return false;
    const std::string text = message(fileName, content, version);
    return crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char*>(signature.data()),
               reinterpret_cast<const unsigned char*>(text.data()), text.size(),
               reinterpret_cast<const unsigned char*>(publicKey.data())) == 0;
}

std::string toBase64(const std::string& raw)
{
    ready();
    // The encoded length includes the terminating NUL, so the std::string built from text.data()
    // stops just before it. For example, 32 raw bytes give 44 characters plus 1.
    const size_t length = sodium_base64_encoded_len(raw.size(), sodium_base64_VARIANT_ORIGINAL);
    std::vector<char> text(length);
    sodium_bin2base64(text.data(), length, reinterpret_cast<const unsigned char*>(raw.data()),
                      raw.size(), sodium_base64_VARIANT_ORIGINAL);
    return std::string(text.data());
}

bool fromBase64(const std::string& text, std::string& raw)
{
    ready();
    const std::string line = trimmed(text);
    // Enough room for any decoding of line. For example, 44 characters allow 36 bytes and a public
    // key decodes to 32.
    std::vector<unsigned char> bytes(line.size() / 4 * 3 + 3);
    size_t length = 0;
    const char* end = nullptr;
    // With an end pointer given, libsodium stops at the first invalid character and still
    // succeeds. The end comparison is what rejects trailing junk after valid base64.
    if (sodium_base642bin(bytes.data(), bytes.size(), line.data(), line.size(), nullptr, &length,
                          &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != line.data() + line.size())
        return false;
    raw.assign(reinterpret_cast<const char*>(bytes.data()), length);
    return true;
}

bool parsePublicKey(const std::string& line, std::string& publicKey)
{
    std::string raw;
    // The 1024-character cap is applied before decoding. publicKey is assigned only on success, so
    // on failure it keeps what it held.
    if (line.size() > 1024 || !fromBase64(line, raw) || raw.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    publicKey = raw;
    return true;
}

bool makeKeyPair(const std::string& dir, std::string& error)
{
    if (!ready()) {
        error = "libsodium could not be initialised";
        return false;
    }
    const std::string secretPath = dir + "/upgrade.key";
    const std::string publicPath = dir + "/upgrade.pub";
    // lstat also catches a symlink or any other entry at the name, so nothing already there is
    // written through.
    for (const std::string& path : {secretPath, publicPath}) {
        struct stat info;
        if (::lstat(path.c_str(), &info) == 0) {
            error = path + ": exists; a key is never overwritten";
            return false;
        }
    }
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(publicKey, secretKey);
    const std::string secretLine =
        toBase64(std::string(reinterpret_cast<const char*>(secretKey), sizeof secretKey)) + "\n";
    // The stack copy of the secret key is wiped once it has been encoded.
    sodium_memzero(secretKey, sizeof secretKey);
    const std::string publicLine =
        toBase64(std::string(reinterpret_cast<const char*>(publicKey), sizeof publicKey)) + "\n";
    if (!writeNew(secretPath, secretLine, error))
        return false;
    // The secret file is removed when the public one fails, so no unpaired secret remains and a
    // retry does not stop at "exists".
    if (!writeNew(publicPath, publicLine, error)) {
        ::unlink(secretPath.c_str());
        return false;
    }
    // The public key is meant to be shipped: readable by all.
    ::chmod(publicPath.c_str(), S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);
    return true;
}

bool readSecretKey(const std::string& path, std::string& secretKey, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::string text;
    // Only the first line is read. A trailing CR from binary mode is stripped by fromBase64's
    // trim.
    std::getline(in, text);
    std::string raw;
    if (!fromBase64(text, raw) || raw.size() != crypto_sign_SECRETKEYBYTES) {
        error = path + ": not a secret key made by --make-key";
        return false;
    }
    secretKey = raw;
    return true;
}

bool isNewer(const std::string& offered, const std::string& installed)
{
    std::vector<unsigned long> newer;
    std::vector<unsigned long> older;
    if (!numericParts(offered, newer))
        return false;
    // An offered version is validated first, so an invalid one is not newer even when nothing is
    // installed.
    if (installed.empty())
        return true;
    if (!numericParts(installed, older))
        return false;
    // Zero-padding makes "1.2" equal to "1.2.0", which is not newer. The vector comparison is
    // lexicographic, so {1, 10} > {1, 9}.
    newer.resize(std::max(newer.size(), older.size()));
    older.resize(newer.size());
    return older < newer;
}

} // namespace UpdateSignature
