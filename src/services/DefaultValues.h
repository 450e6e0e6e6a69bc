#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/RemoteConfig.h"

// A built-in default: a 32-bit integer or a boolean.
using DefaultValue = std::variant<int, bool>;

// The built-in default of every remote key.
class DefaultValues {
public:
    // Builds the table once, and installs it as the remote configuration's defaults; later calls
    // leave the first table in place.
    static void SetDefault();

    // Absent until SetDefault first runs; entries in the order they were added.
    static std::optional<std::vector<std::pair<std::string, DefaultValue>>> defaultValues;

    // The run's offline mode, which the platform keeps (engine::RunMode).
    static inline bool& isOffline = engine::RunMode::isOffline;

    // The default's text form ("100", "True"), or nothing for a key outside the table.
    static std::optional<std::string> TextOf(const std::string& key);
};
