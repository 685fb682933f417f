// upgrade-server: serves a folder to Tessary's upgrade client over Ice.
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include <Ice/Ice.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "FileCache.h"
#include "FileUpdater.h"
#include "ReplyBudget.h"
#include "Signer.h"
#include "UpdateSignature.h"

namespace {

// Printed on -h or --help. Its defaults match the initial values in main and the constants
// FileCache::defaultMaxFileSize and ReplyBudget::defaultLimit, both 268435456.
const char* const usage =
    "Usage: upgrade-server --folder DIR [--host HOST] [--port PORT] [--current-version VERSION]\n"
    "                      [--signing-key FILE]\n"
    "  or:  upgrade-server --make-key DIR\n"
    "Serve the files of DIR to Tessary's upgrade client (Ice identity UpgradeService).\n"
    "\n"
    "  --folder DIR               the files handed out: AD.dll (announcements, GBK, one a\n"
    "                             line), sms.db (the segment database), Upgrade.exe (the\n"
    "                             upgrader) and any other file by its name inside DIR\n"
    "  --host HOST                the address to listen on (default 127.0.0.1)\n"
    "  --port PORT                the port to listen on (default 12610; 0 picks a free one)\n"
    "  --current-version VERSION  the version a client must have to need no update; a\n"
    "                             client that sends an older one is told IsUpdate=yes\n"
    "                             (default: none, never an update)\n"
    "  --signing-key FILE         sign every file handed out with the secret key FILE\n"
    "                             (made by --make-key); without it nothing is signed\n"
    "  --make-key DIR             write a new key pair, DIR/upgrade.key (secret, mode\n"
    "                             0600) and DIR/upgrade.pub (the public key to pin in\n"
    "                             Tessary, one base64 line), and exit\n"
    "  --max-file-size BYTES      refuse files larger than BYTES (default 268435456)\n"
    "  --reply-budget BYTES       bytes of replies clients have not taken yet that the\n"
    "                             server holds at most; further large replies wait (twice\n"
    "                             the idle time-out at most, then are refused) (default\n"
    "                             268435456)\n"
    "  --idle-timeout SECONDS     close a connection that sends nothing, or takes nothing\n"
    "                             of its reply, for SECONDS (default 10)\n"
    "  -h, --help                 display this help and exit\n"
    "\n"
    "It prints \"listening on HOST:PORT\" once ready and stops on SIGINT or SIGTERM.\n";

// Set by Ice::initialize and read by onSignal on Ice's signal thread; the callback is installed
// only after it is set.
Ice::CommunicatorPtr serving;

void onSignal(int)
{
    if (serving)
        serving->shutdown();
}

// A whole decimal number above zero.
bool positive(const std::string& text, std::uint64_t& value)
{
    // At most 19 digits keeps std::stoull from throwing, since the largest such value,
    // 9999999999999999999, is below 2^64. Zero passes the digit test but returns false, and "007"
    // reads as 7.
    if (text.empty() || text.size() > 19 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::stoull(text);
    return value > 0;
}

int usageError(const std::string& message)
{
    // Exit status 2 marks a command-line mistake; runtime failures below return 1.
    std::cerr << "upgrade-server: " << message << "\nTry 'upgrade-server --help'.\n";
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    std::string folder;
    std::string host = "127.0.0.1";
    std::string port = "12610";
    std::string currentVersion;
    std::string maxFileSize = std::to_string(FileCache::defaultMaxFileSize);
    std::string replyBudget = std::to_string(ReplyBudget::defaultLimit);
    std::string idleTimeout = "10";
    std::string signingKey;
    std::string makeKey;
    // Every option takes the next argument as its value, and a repeated option keeps the last one
    // given.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Help wins over anything later on the line, but an unknown option before it still ends
        // with an error.
        if (arg == "-h" || arg == "--help") {
            std::cout << usage;
            return 0;
        }
        std::string* target = nullptr;
        if (arg == "--folder")
            target = &folder;
        else if (arg == "--host")
            target = &host;
        else if (arg == "--port")
            target = &port;
        else if (arg == "--current-version")
            target = &currentVersion;
        else if (arg == "--max-file-size")
            target = &maxFileSize;
        else if (arg == "--reply-budget")
            target = &replyBudget;
        else if (arg == "--idle-timeout")
            target = &idleTimeout;
        else if (arg == "--signing-key")
            target = &signingKey;
        else if (arg == "--make-key")
            target = &makeKey;
        else
            return usageError("unrecognized argument '" + arg + "'");
        if (i + 1 >= argc)
            return usageError("option '" + arg + "' requires an argument");
        *target = argv[++i];
    }
    // Key generation runs before any other check, so it needs no --folder and ignores the serving
    // options.
    if (!makeKey.empty()) {
        std::string failure;
        if (!UpdateSignature::makeKeyPair(makeKey, failure)) {
            std::cerr << "upgrade-server: " << failure << "\n";
            return 1;
        }
        std::cout << "wrote " << makeKey << "/upgrade.key and " << makeKey << "/upgrade.pub\n";
        return 0;
    }
    std::string secretKey;
    // The key file is read before the folder is checked, so a bad key fails first, with status 1.
    if (!signingKey.empty()) {
        std::string failure;
        if (!UpdateSignature::readSecretKey(signingKey, secretKey, failure)) {
            std::cerr << "upgrade-server: " << failure << "\n";
            return 1;
        }
    }
    if (folder.empty())
        return usageError("missing --folder DIR");
    std::uint64_t fileCap = 0;
    std::uint64_t budgetBytes = 0;
    std::uint64_t idleSeconds = 0;
    if (!positive(maxFileSize, fileCap))
        return usageError("invalid --max-file-size '" + maxFileSize + "'");
    if (!positive(replyBudget, budgetBytes))
        return usageError("invalid --reply-budget '" + replyBudget + "'");
    // Capping at one day keeps idleSeconds * 1000 and 2 * idleSeconds small for the Ice
    // properties, endpoint and budget wait below.
    if (!positive(idleTimeout, idleSeconds) || idleSeconds > 86400)
        return usageError("invalid --idle-timeout '" + idleTimeout + "'");
    std::error_code error;
    // With the error_code overload, a missing or unreadable folder is reported here rather than
    // thrown.
    if (!std::filesystem::is_directory(folder, error)) {
        std::cerr << "upgrade-server: " << folder << ": not a folder\n";
        return 1;
    }

    // Signals are caught by Ice's handler thread, which shuts the server down cleanly.
    Ice::CtrlCHandler signals;
    try {
        Ice::InitializationData init;
        init.properties = Ice::createProperties();
        // Requests are a name and a small map; the replies' size is the clients' setting.
        init.properties->setProperty("Ice.MessageSizeMax", "64");
        // Idle connections go; heartbeats would keep a silent client's connection busy.
        init.properties->setProperty("Ice.ACM.Server.Timeout", std::to_string(idleSeconds));
        init.properties->setProperty("Ice.ACM.Server.Close", "1");
        init.properties->setProperty("Ice.ACM.Server.Heartbeat", "0");
        // Replies waiting for room in the budget each hold a thread; the others go on.
        init.properties->setProperty("Ice.ThreadPool.Server.Size", "4");
        // Threads beyond the first 4 are added as dispatches block in ReplyBudget::reserve, up to
        // 400 in all.
        init.properties->setProperty("Ice.ThreadPool.Server.SizeMax", "400");
#ifdef __GLIBC__
        // Replies' buffers go back to the system when sent: glibc would otherwise raise its
        // mmap threshold after the first large free and keep the next ones in a growing heap.
        mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
#endif
        // The wait is twice the idle timeout: with the default 10 s, a large reply waits up to 20
        // s for room before readFile reports busy.
        const ReplyBudgetPtr budget =
            new ReplyBudget(budgetBytes, std::chrono::seconds(2 * idleSeconds));
        // The observer goes into the init data before initialize, so every incoming connection
        // gets its ReplyBudget::Connection from the start.
        init.observer = budget;
        serving = Ice::initialize(init);
        // Installed only once serving is set, so onSignal finds the communicator it shuts down.
        signals.setCallback(onSignal);
        // The -t value is in milliseconds: the default 10 s becomes -t 10000.
        Ice::ObjectAdapterPtr adapter = serving->createObjectAdapterWithEndpoints(
            "UpgradeAdapter",
            // -t: a write that makes no progress this long (a client that stopped reading its
            // reply) closes the connection, and its reply's bytes with it.
            "tcp -h " + host + " -p " + port + " -t " + std::to_string(idleSeconds * 1000));
        UpgradeServer::UpdaterPtr updater = new FileUpdater(folder, currentVersion);
        // The cast succeeds because updater still holds the FileUpdater at this point; limits are
        // set before the Signer wraps it and before the servant is added.
        IceUtil::Handle<FileUpdater>::dynamicCast(updater)->setLimits(
            std::make_shared<FileCache>(fileCap), budget);
        // The Signer binds Upgrade.exe to currentVersion, which is empty when --current-version
        // was not given.
        if (!secretKey.empty())
            updater = new Signer(updater, secretKey, currentVersion);
        adapter->add(updater, Ice::stringToIdentity("UpgradeService"));
        adapter->activate();
        // Printing the endpoints after activate shows the real port when --port 0 let the system
        // pick one.
        for (const Ice::EndpointPtr& endpoint : adapter->getEndpoints()) {
            Ice::IPEndpointInfoPtr info = Ice::IPEndpointInfoPtr::dynamicCast(endpoint->getInfo());
            if (info)
                std::cout << "listening on " << info->host << ":" << info->port << std::endl;
        }
        // Blocks until onSignal calls shutdown.
        serving->waitForShutdown();
        serving->destroy();
        std::cout << "stopped" << std::endl;
    } catch (const Ice::Exception& e) {
        std::cerr << "upgrade-server: " << e.what() << "\n";
        if (serving)
            serving->destroy();
        return 1;
    }
    return 0;
}
