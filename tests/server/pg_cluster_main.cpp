// The CTest fixture around the PostgreSQL tests: "start STATE" starts one throwaway cluster that
// every test process shares, "stop STATE" removes it. A machine without PostgreSQL still passes
// "start"; the state file then says why, and the PostgreSQL tests skip with that reason.
#include <cstdio>
#include <fstream>
#include <string>

#include "PgCluster.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s start|stop STATE_FILE\n", argv[0]);
        return 2;
    }
    const std::string command = argv[1];
    const std::string state = argv[2];
    if (command == "start") {
        std::string why;
        auto cluster = servertest::StartCluster("run", &why);
        if (cluster) {
            std::printf("PostgreSQL cluster in %s\n", cluster->dir.c_str());
        } else {
            std::printf("PostgreSQL unavailable, its tests will skip: %s\n", why.c_str());
        }
        return servertest::WriteState(state, cluster, why) ? 0 : 1;
    }
    if (command == "stop") {
        std::ifstream in(state);
        std::string line;
        if (std::getline(in, line) && line.rfind("unavailable: ", 0) != 0 && !line.empty()) {
            servertest::StopCluster(servertest::PgCluster{line});
        }
        std::remove(state.c_str());
        return 0;
    }
    return 2;
}
