#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "GameServer.h"
#include "GameService.h"
#include "Passwords.h"

namespace gameserver {

struct Options {
    ServerConfig server;
    ServiceConfig service;
    std::string db;           // "sqlite:PATH" or a PostgreSQL URI
    bool defaultDb = false;   // db is the XDG default, whose folder the server creates
    Argon2Params argon2;
    std::size_t hashThreads = 1;
    std::size_t hashQueue = 32;
    std::size_t dbConnections = 16;
    int dbTimeoutSeconds = 2;
    bool help = false;
};

using Environment = std::function<const char*(const char*)>;

// Reads the command line (without the program name). Nothing on error, with the reason in *error.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, const Environment& env, std::string* error);
std::string Usage();
// sqlite:$XDG_DATA_HOME/sudoku-server/server.db, or under ~/.local/share without XDG_DATA_HOME.
std::string DefaultDatabaseUrl(const Environment& env);

}  // namespace gameserver
