// libFuzzer harness for the form and request parsing that every request goes through.
// Input layout: byte 0 picks the path, byte 1 the Content-Type; the rest up to the first newline
// is the Authorization header, and everything after it the body.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Form.h"
#include "Requests.h"
#include "Text.h"

using namespace gameserver;

namespace {

// Input byte 0 modulo the table size picks the entry, so a route left out here is not exercised,
// and reordering changes which route a saved input reaches.
constexpr Route kRoutes[] = {Route::Registration, Route::Login,      Route::CurrentDateTime, Route::GetVariable,
                             Route::SetVariable,  Route::ChangeUser, Route::GetList};
// Covers a charset parameter, a foreign type, an empty one, and mixed case with a space before the
// semicolon.
constexpr std::string_view kTypes[] = {"application/x-www-form-urlencoded",
                                       "application/x-www-form-urlencoded; charset=UTF-8", "text/plain", "",
                                       "Application/X-WWW-Form-Urlencoded ; charset=\"latin1\""};

void Require(bool ok) {
    // The trap kills the process, which libFuzzer records as a crash together with the input;
    // unlike assert it also works in builds with NDEBUG.
    if (!ok) __builtin_trap();
}

void RequireText(const std::string& text, std::size_t max) {
    // The limit applies to the length CheckedTextLength returns, not to text.size(); no length at
    // all fails as well.
    const auto length = CheckedTextLength(text);
    Require(length && *length >= 1 && *length <= max);
}

// Whatever ParseCall accepts must already satisfy every limit the storage relies on.
void CheckCall(const Call& call, const Limits& l) {
    // get_if gives null unless the call holds that alternative, so a call that matches no branch
    // passes without checks.
    if (const auto* c = std::get_if<Credentials>(&call)) {
        RequireText(c->name, l.maxLoginLength);
        RequireText(c->password, l.maxPasswordLength);
    } else if (const auto* r = std::get_if<VariableRead>(&call)) {
        RequireText(r->name, l.maxVariableNameLength);
    } else if (const auto* w = std::get_if<VariableWrite>(&call)) {
        RequireText(w->name, l.maxVariableNameLength);
        Require(w->value >= l.minValue && w->value <= l.maxValue);
        Require(w->lifetime >= 1 && w->lifetime <= l.maxLifetimeDays);
    } else if (const auto* n = std::get_if<NicknameChange>(&call)) {
        RequireText(n->userName, l.maxNicknameLength);
    } else if (const auto* list = std::get_if<ListRequest>(&call)) {
        Require(!list->names.empty() && list->names.size() <= l.maxListNames);
        // order is an index into names: with three names 0 to 2 pass and 3 traps.
        Require(list->order < list->names.size());
        Require(list->limit >= 1 && list->limit <= l.maxListLimit);
        for (const auto& name : list->names) RequireText(name, l.maxVariableNameLength);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The modulo makes every byte value valid: 9 % 7 = 2 selects CurrentDateTime.
    const Route route = kRoutes[data[0] % std::size(kRoutes)];
    const std::string_view type = kTypes[data[1] % std::size(kTypes)];
    const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::size_t newline = rest.find('\n');
    // Without a newline there is no header part, and everything after the two selector bytes is
    // the body.
    const std::string_view authorization = newline == std::string_view::npos ? std::string_view{} : rest.substr(0, newline);
    const std::string_view body = newline == std::string_view::npos ? rest : rest.substr(newline + 1);

    const Limits limits;
    const ParsedCall parsed = ParseCall(route, type, body, limits);
    if (parsed.call) {
        CheckCall(*parsed.call, limits);
    } else {
        // A refusal must be the client's fault, a 4xx with a reason; a 5xx for bad input counts as
        // a bug.
        Require(parsed.status >= 400 && parsed.status < 500 && !parsed.error.empty());
    }

    // Decoding what was encoded gives the same fields back.
    if (const auto fields = ParseForm(body, 64, nullptr)) {
        // Comparing fields rather than text matters, since "a=%41" comes back as "a=A". The field
        // count is unchanged, so the limit of 64 cannot reject the second pass.
        const auto again = ParseForm(EncodeForm(*fields), 64, nullptr);
        Require(again && *again == *fields);
    }
    if (const auto token = BearerToken(authorization)) Require(token->size() == kTokenLength);
    return 0;
}
