// sudoku-server: the game server. See --help and README.md.
#include <pthread.h>
#include <signal.h>
#include <sodium.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "src/Clock.h"
#include "src/Log.h"
#include "src/Options.h"
#include "src/ServerStack.h"

using namespace gameserver;

int main(int argc, char** argv) {
    std::string error;
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::optional<Options> options = ParseOptions(args, [](const char* name) { return std::getenv(name); }, &error);
    if (!options) {
        std::fprintf(stderr, "sudoku-server: %s\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(Usage().c_str(), stdout);
        return 0;
    }

    // The database holds password and token hashes: nobody else needs to read it.
    umask(077);
    // Stop signals are taken by one thread with sigwait; no other thread may be interrupted by them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGUSR1);  // only sent by main itself, to end the signal thread
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    Log log;
    if (sodium_init() < 0) {
        log.Line("sudoku-server: libsodium cannot start");
        return 1;
    }
    if (options->defaultDb) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(options->db.substr(7)).parent_path(), ec);
    }

    // Every connection is a descriptor: take what the system allows, and hold no more than fits.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
        if (files.rlim_cur < files.rlim_max) {
            files.rlim_cur = files.rlim_max;
            setrlimit(RLIMIT_NOFILE, &files);
            getrlimit(RLIMIT_NOFILE, &files);
        }
        const rlim_t reserve = 64 + options->dbConnections;  // database, log, listener
        if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur < options->server.maxConnections + reserve) {
            options->server.maxConnections = files.rlim_cur > reserve + 16 ? std::size_t(files.rlim_cur - reserve) : 16;
            log.Line("sudoku-server: " + std::to_string(files.rlim_cur) + " open files allowed, so at most " +
                     std::to_string(options->server.maxConnections) + " connections");
        }
    }

    StackOptions stackOptions;
    stackOptions.server = options->server;
    stackOptions.service = options->service;
    stackOptions.store.connections = options->dbConnections;
    stackOptions.store.timeoutMs = options->dbTimeoutSeconds * 1000;
    stackOptions.argon2 = options->argon2;
    stackOptions.hashThreads = options->hashThreads;
    stackOptions.hashQueue = options->hashQueue;
    SystemClock clock;
    std::unique_ptr<ServerStack> stack;
    try {
        stack = std::make_unique<ServerStack>(options->db, stackOptions, clock, log);
    } catch (const std::exception& e) {
        log.Line(std::string("sudoku-server: ") + e.what());
        return 1;
    }
    GameServer& server = stack->server();
    const std::string& host = options->server.host;
    const bool v6 = host.find(':') != std::string::npos;
    log.Line(std::string("sudoku-server: listening on ") + (server.Tls() ? "https://" : "http://") + (v6 ? "[" : "") +
             host + (v6 ? "]" : "") + ":" + std::to_string(server.Port()) + ", storage " +
             DescribeStoreUrl(options->db) + ", schema version " + std::to_string(stack->store().SchemaVersion()));

    std::thread signals([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        if (signal != SIGUSR1) log.Line("sudoku-server: stopping, finishing requests in flight");
        server.Stop();
    });
    stack->Run();
    // Run only returns after Stop, or when listening failed; either way wake the signal thread.
    pthread_kill(signals.native_handle(), SIGUSR1);
    signals.join();
    log.Line("sudoku-server: stopped");
    return 0;
}
