#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gameserver {

struct FormField {
    std::string key;
    std::string value;
    bool operator==(const FormField&) const = default;
};

// Splits an application/x-www-form-urlencoded body into its fields, in order, with keys and values
// percent-decoded ("+" is a space). Empty parts between "&" are skipped. A part without "=", a
// broken "%" escape or more than maxFields fields make the whole body invalid; error then says why
// without quoting the body.
std::optional<std::vector<FormField>> ParseForm(std::string_view body, std::size_t maxFields, std::string* error);

// The inverse, escaping everything but unreserved characters; spaces become "+".
std::string EncodeForm(const std::vector<FormField>& fields);
std::string EncodeFormComponent(std::string_view text);

}  // namespace gameserver
