#pragma once

#include <string>

// The identity the platform's game-services sign-in gave this run; the start-up's hosted services
// fill it in, and so does the tournaments' connect button.
class LoadFirebase {
public:
    static inline std::string AuthCode;
    static inline std::string UserId;
};
