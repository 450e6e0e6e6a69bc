#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace gameserver {

// The seven requests the game sends, all form-encoded POSTs.
enum class Route { Registration, Login, CurrentDateTime, GetVariable, SetVariable, ChangeUser, GetList };

std::optional<Route> RouteForPath(std::string_view path);
std::string_view PathOf(Route route);
// Every route but registration and log-in needs "Authorization: Bearer <token>".
bool NeedsToken(Route route);

// What a request may carry. Lengths count code points.
struct Limits {
    std::size_t maxFields = 16;
    std::size_t maxLoginLength = 128;
    std::size_t maxPasswordLength = 128;
    std::size_t maxVariableNameLength = 64;
    std::size_t maxNicknameLength = 32;
    std::size_t maxListNames = 8;
    int maxListLimit = 100;
    int maxLifetimeDays = 365;
    // The game reads values back as 32-bit integers; a wider one would break its list display.
    std::int64_t minValue = INT32_MIN;
    std::int64_t maxValue = INT32_MAX;
};

struct NoFields {};
struct Credentials {
    std::string name;
    std::string password;
};
struct VariableRead {
    std::string name;
};
struct VariableWrite {
    std::string name;
    std::int64_t value = 0;
    int lifetime = 0;
};
struct NicknameChange {
    std::string userName;
};
struct ListRequest {
    std::vector<std::string> names;
    std::size_t order = 0;  // index into names of the variable that ranks the list
    int limit = 0;
};
using Call = std::variant<NoFields, Credentials, VariableRead, VariableWrite, NicknameChange, ListRequest>;

// Either a call or the 4xx status and a short reason. The reason names a field at most, never a value,
// so it can be logged and returned without leaking a password.
struct ParsedCall {
    std::optional<Call> call;
    int status = 400;
    std::string error;
};

ParsedCall ParseCall(Route route, std::string_view contentType, std::string_view body, const Limits& limits);

// The token of "Bearer <token>" (scheme in any case) when it has the shape the server issues.
std::optional<std::string> BearerToken(std::string_view authorization);

// Tokens are 32 random bytes in unpadded base64url.
constexpr std::size_t kTokenLength = 43;

}  // namespace gameserver
