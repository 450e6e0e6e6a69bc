/*
 * Plain structs whose ENGINE_RECORD lines repeat their members by name, in order, so a new member
 * has to be added in both places. ServerController delivers them inside a ServerResult.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/Record.h"

// The game server's answers, one record per kind, keyed as the server names them.
struct RegisterResault {
    bool result = false;
};
ENGINE_RECORD(RegisterResault, result)

struct AuthResault {
    bool result = false;
    std::string access_token;
    std::string token_type;
    std::string expires_in;
};
ENGINE_RECORD(AuthResault, result, access_token, token_type, expires_in)

struct GetResault {
    bool result = false;
    std::string name;
    std::string value;
    int lifetime = 0;
};
ENGINE_RECORD(GetResault, result, name, value, lifetime)

struct SetResault {
    bool result = false;
};
ENGINE_RECORD(SetResault, result)

struct Date {
    std::string current_date_time;
};
ENGINE_RECORD(Date, current_date_time)

struct Variables {
    std::string name;
    // Text even for numbers; TournamentView::ScoreOf turns it into one.
    std::string value;
};
ENGINE_RECORD(Variables, name, value)

struct User {
    std::string user;
    std::string user_name;
    // Order matters: ScoreOf takes entry 0 as the score and throws when the vector is empty.
    std::vector<Variables> variables;
};
ENGINE_RECORD(User, user, user_name, variables)

struct GetList {
    bool result = false;
    std::vector<User> items;
};
ENGINE_RECORD(GetList, result, items)
