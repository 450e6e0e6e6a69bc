/*
 * Turns the raw parts of an HTTP request into typed values: a path into a Route, a content type
 * and form body into a Call, an Authorization header into a token. ParseCall drives the body side:
 * it checks the content type, splits the body with ParseForm, then lets ReadCall pull the route's
 * fields through a FieldReader. The reader remembers the first failure, and ParseCall turns that
 * reason into a 400.
 */
#include "Requests.h"

#include <array>
#include <cctype>
#include <utility>

#include "Form.h"
#include "Text.h"

namespace gameserver {

namespace {

// Read in both directions, by RouteForPath and PathOf. The size has to match the entries: a spare
// slot would be zero-filled, pairing Route::Registration with an empty path, and RouteForPath("")
// would then find it.
constexpr std::array<std::pair<Route, std::string_view>, 7> kPaths{{
    {Route::Registration, "/api/auth/registration"},
    {Route::Login, "/api/auth/login"},
    {Route::CurrentDateTime, "/api/common/get_current_date_time"},
    {Route::GetVariable, "/api/variable/get"},
    {Route::SetVariable, "/api/variable/set"},
    {Route::ChangeUser, "/api/user/change"},
    {Route::GetList, "/api/variable/get_list"},
}};

std::string Lower(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which bytes above 127 give where char is signed.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Strips spaces and tabs only. The result points into the argument's characters, so it must not
// outlive them.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// application/x-www-form-urlencoded, with a charset parameter only when it is UTF-8.
bool IsFormContentType(std::string_view contentType) {
    const std::size_t semicolon = contentType.find(';');
    // Without a semicolon the position is npos, and substr(0, npos) takes the whole header.
    if (Lower(Trim(contentType.substr(0, semicolon))) != "application/x-www-form-urlencoded") return false;
    std::string_view rest = semicolon == std::string_view::npos ? std::string_view{} : contentType.substr(semicolon + 1);
    // Walks the parameters one semicolon at a time. For "; charset="UTF-8"" the value is lowered
    // to "utf-8" with its quotes, loses the quotes and passes. Parameters with other names are
    // ignored, and a repeated charset has to pass each time.
    while (!rest.empty()) {
        const std::size_t next = rest.find(';');
        const std::string_view param = Trim(rest.substr(0, next));
        rest = next == std::string_view::npos ? std::string_view{} : rest.substr(next + 1);
        const std::size_t eq = param.find('=');
        if (eq == std::string_view::npos) continue;
        if (Lower(Trim(param.substr(0, eq))) != "charset") continue;
        std::string value = Lower(Trim(param.substr(eq + 1)));
        // The size test keeps a lone quote from counting as both the opening and the closing one,
        // which would make size() - 2 wrap around.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        if (value != "utf-8" && value != "utf8") return false;
    }
    return true;
}

ParsedCall Refuse(int status, std::string error) {
    ParsedCall p;
    p.status = status;
    p.error = std::move(error);
    return p;
}

// Collects the fields a route reads; anything else in the body is ignored.
class FieldReader {
public:
    // Keeps references, so the field list and the limits must outlive the reader. The pointers
    // handed out by Single and All point into that list too.
    FieldReader(const std::vector<FormField>& fields, const Limits& limits) : fields_(fields), limits_(limits) {}

    // Finds the one value for a key. The scan goes on after a match so that a repeat is noticed:
    // "limit=5&limit=9" is refused instead of one of the two being picked silently.
    const std::string* Single(std::string_view key) {
        const std::string* found = nullptr;
        for (const FormField& f : fields_) {
            if (f.key != key) continue;
            if (found) return Fail("duplicate field '" + std::string(key) + "'");
            found = &f.value;
        }
        if (!found) return Fail("missing field '" + std::string(key) + "'");
        return found;
    }

    std::optional<std::string> Text(std::string_view key, std::size_t maxLength) {
        const std::string* value = Single(key);
        if (!value) return std::nullopt;
        if (!CheckText(key, *value, maxLength)) return std::nullopt;
        return *value;
    }

    // Checks one value and records the reason when it is refused. Kept apart from Text so that the
    // repeated "variables[]" values, which Single would refuse as duplicates, go through the same
    // checks.
    bool CheckText(std::string_view key, const std::string& value, std::size_t maxLength) {
        const std::optional<std::size_t> length = CheckedTextLength(value);
        // Fail returns nullptr, which does not convert to bool in a return statement, hence the
        // comma and the explicit false.
        if (!length) return Fail("field '" + std::string(key) + "': not UTF-8 text or has control characters"), false;
        if (*length == 0) return Fail("field '" + std::string(key) + "': empty"), false;
        if (*length > maxLength) {
            return Fail("field '" + std::string(key) + "': longer than " + std::to_string(maxLength) + " characters"),
                   false;
        }
        return true;
    }

    // Reads a whole number within min and max. Callers that narrow the result to int rely on this
    // range, since their upper limits are ints themselves.
    std::optional<std::int64_t> Number(std::string_view key, std::int64_t min, std::int64_t max) {
        const std::string* value = Single(key);
        if (!value) return std::nullopt;
        const std::optional<std::int64_t> n = ParseDecimal(*value, min, max);
        if (!n) {
            Fail("field '" + std::string(key) + "': not a whole number from " + std::to_string(min) + " to " +
                 std::to_string(max));
        }
        return n;
    }

    // Returns the values in body order with repeats kept. Finding none is not a failure here; the
    // caller decides that.
    std::vector<const std::string*> All(std::string_view key) const {
        std::vector<const std::string*> out;
        for (const FormField& f : fields_) {
            if (f.key == key) out.push_back(&f.value);
        }
        return out;
    }

    bool Failed() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }
    const Limits& limits() const { return limits_; }

    // Keeps the first reason only, so a request with several bad fields reports the one read
    // first. An empty error_ means no failure, so the reason must not be empty.
    std::nullptr_t Fail(std::string why) {
        if (error_.empty()) error_ = std::move(why);
        return nullptr;
    }

private:
    const std::vector<FormField>& fields_;
    const Limits& limits_;
    std::string error_;
};

// Builds the call for a route, or returns nullopt with the reason left in the reader. Within a
// case, fields are read before their results are tested together, so the order of the reads
// decides which error is reported.
std::optional<Call> ReadCall(Route route, FieldReader& in) {
    const Limits& l = in.limits();
    switch (route) {
        case Route::Registration:
        case Route::Login: {
            auto name = in.Text("name", l.maxLoginLength);
            auto password = in.Text("password", l.maxPasswordLength);
            if (!name || !password) return std::nullopt;
            return Credentials{std::move(*name), std::move(*password)};
        }
        case Route::CurrentDateTime:
            return NoFields{};
        case Route::GetVariable: {
            auto name = in.Text("name", l.maxVariableNameLength);
            if (!name) return std::nullopt;
            return VariableRead{std::move(*name)};
        }
        case Route::SetVariable: {
            auto name = in.Text("name", l.maxVariableNameLength);
            auto value = in.Number("value", l.minValue, l.maxValue);
            auto lifetime = in.Number("lifetime", 1, l.maxLifetimeDays);
            if (!name || !value || !lifetime) return std::nullopt;
            // The cast loses nothing: Number has already held lifetime between 1 and
            // maxLifetimeDays, which is an int.
            return VariableWrite{std::move(*name), *value, static_cast<int>(*lifetime)};
        }
        case Route::ChangeUser: {
            auto userName = in.Text("user_name", l.maxNicknameLength);
            if (!userName) return std::nullopt;
            // A name of spaces only would show as nobody in every list.
            if (IsBlank(*userName)) return in.Fail("field 'user_name': nothing but spaces"), std::nullopt;
            return NicknameChange{std::move(*userName)};
        }
        case Route::GetList: {
            ListRequest list;
            // The game sends the key already encoded, so it arrives as "variables[]".
            for (const std::string* name : in.All("variables[]")) {
                if (!in.CheckText("variables[]", *name, l.maxVariableNameLength)) return std::nullopt;
                list.names.push_back(*name);
            }
            if (list.names.empty()) return in.Fail("missing field 'variables[]'"), std::nullopt;
            if (list.names.size() > l.maxListNames) {
                return in.Fail("more than " + std::to_string(l.maxListNames) + " variables"), std::nullopt;
            }
            auto order = in.Text("order", l.maxVariableNameLength);
            auto limit = in.Number("limit", 1, l.maxListLimit);
            if (!order || !limit) return std::nullopt;
            // Turns the order field from a name into an index. With names a, b, c and order "b"
            // the loop stops at 1; if a name is repeated, its first position wins. Reaching
            // names.size() means no match, so a stored index is always valid for names.
            std::size_t index = 0;
            while (index < list.names.size() && list.names[index] != *order) ++index;
            if (index == list.names.size()) return in.Fail("field 'order': not one of the variables"), std::nullopt;
            list.order = index;
            list.limit = static_cast<int>(*limit);
            return list;
        }
    }
    // Reached only when route holds a value outside the enumerators; ParseCall then answers with
    // its generic "bad request".
    return std::nullopt;
}

}  // namespace

// The match is exact: letter case, a trailing slash or a query string left on the path all make it
// fail.
std::optional<Route> RouteForPath(std::string_view path) {
    for (const auto& [route, p] : kPaths) {
        if (p == path) return route;
    }
    return std::nullopt;
}

std::string_view PathOf(Route route) {
    for (const auto& [r, p] : kPaths) {
        if (r == route) return p;
    }
    return {};
}

bool NeedsToken(Route route) { return route != Route::Registration && route != Route::Login; }

ParsedCall ParseCall(Route route, std::string_view contentType, std::string_view body, const Limits& limits) {
    if (route == Route::CurrentDateTime) {
        // The date request carries no fields; whatever body comes along is ignored.
        ParsedCall p;
        p.call = NoFields{};
        p.status = 200;
        return p;
    }
    // The content type matters only when there is a body to interpret, so an empty body is not
    // refused with 415 for lacking one.
    if (!body.empty() && !IsFormContentType(contentType)) {
        return Refuse(415, "body must be application/x-www-form-urlencoded UTF-8");
    }
    std::string formError;
    // fields has to stay alive until ReadCall is done, because the reader refers to it and does
    // not copy it. The call itself holds copies of the strings.
    const auto fields = ParseForm(body, limits.maxFields, &formError);
    if (!fields) return Refuse(400, formError);
    FieldReader reader(*fields, limits);
    std::optional<Call> call = ReadCall(route, reader);
    if (!call || reader.Failed()) return Refuse(400, reader.Failed() ? reader.Error() : "bad request");
    ParsedCall p;
    p.call = std::move(call);
    p.status = 200;
    return p;
}

std::optional<std::string> BearerToken(std::string_view authorization) {
    constexpr std::string_view scheme = "bearer ";
    // The exact length, 7 + 43 = 50 characters, is tested first. That keeps both substr calls
    // below in range and turns away trailing spaces or a second space after the scheme.
    if (authorization.size() != scheme.size() + kTokenLength) return std::nullopt;
    if (Lower(authorization.substr(0, scheme.size())) != scheme) return std::nullopt;
    const std::string_view token = authorization.substr(scheme.size());
    for (char c : token) {
        // The base64url alphabet without "=", as the tokens are unpadded.
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return std::nullopt;
    }
    return std::string(token);
}

}  // namespace gameserver
