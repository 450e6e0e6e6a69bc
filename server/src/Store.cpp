/*
 * Picks the storage backend by URL prefix and gives a short description of the URL for display.
 */
#include "Store.h"

namespace gameserver {

namespace {
constexpr std::string_view kSqlitePrefix = "sqlite:";

bool IsPostgresUrl(std::string_view url) {
    return url.starts_with("postgresql://") || url.starts_with("postgres://") || url == "postgresql:" ||
           url == "postgres:";
}
}  // namespace

std::unique_ptr<Store> OpenStore(std::string_view url, const StoreOptions& options) {
    if (url.starts_with(kSqlitePrefix)) {
        // The rest is taken as a path without URL decoding: "sqlite:data/game.db" opens
        // data/game.db relative to the working directory.
        const std::string path(url.substr(kSqlitePrefix.size()));
        if (path.empty()) throw StorageError("sqlite: needs a file path");
        return OpenSqliteStore(path, options);
    }
    if (IsPostgresUrl(url)) {
        // A bare "postgresql:" leaves every connection setting to libpq's PG* environment variables.
        const bool bare = url == "postgresql:" || url == "postgres:";
        return OpenPostgresStore(bare ? std::string() : std::string(url), options);
    }
    throw StorageError("--db must be sqlite:PATH or postgresql://...");
}

std::string DescribeStoreUrl(std::string_view url) {
    if (url.starts_with(kSqlitePrefix)) return std::string(url);
    // Such a URL can contain a password, so only the backend's name is returned, while an SQLite
    // URL is returned whole.
    if (IsPostgresUrl(url)) return "postgresql";
    return "unknown";
}

}  // namespace gameserver
