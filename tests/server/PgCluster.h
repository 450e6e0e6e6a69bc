#pragma once

#include <optional>
#include <string>

namespace servertest {

// A PostgreSQL cluster in a temporary folder, reachable only through a Unix socket in that
// folder (no TCP port), with durability switched off for speed.
struct PgCluster {
    std::string dir;
    // libpq URI of a database in the cluster.
    std::string Url(const std::string& database) const;
};

// Starts one in /tmp/sudoku-pg-<tag>-XXXXXX; nothing, with the reason, when PostgreSQL cannot
// run here. As root the cluster runs as the "postgres" user, since PostgreSQL refuses to run as root.
std::optional<PgCluster> StartCluster(const std::string& tag, std::string* why);
void StopCluster(const PgCluster& cluster);

// The cluster the tests of this process use, started on first use. When SUDOKU_TEST_PG_STATE
// names a state file written by the CTest fixture, its cluster is shared instead. Nothing, with
// the reason, when there is none.
const PgCluster* SharedCluster(std::string* why);

// State file of the CTest fixture: the cluster folder, or "unavailable: <reason>".
bool WriteState(const std::string& file, const std::optional<PgCluster>& cluster, const std::string& why);

}  // namespace servertest
