// The string tables: a table either loads or is refused, and every entry and locale it names can
// be looked up and selected.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "platform/Json.h"
#include "platform/Localization.h"
#include "platform/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::LogCapture quiet;
    std::string text(reinterpret_cast<const char*>(data), size);
    auto& texts = engine::Localization::Current();
    texts.Reset();
    bool loaded = texts.LoadTable(engine::Localization::kUiText, text);
    auto doc = engine::ParseJson(text);
    FUZZ_CHECK(loaded == (doc && doc->IsObject()));
    if (!loaded) return 0;
    const engine::Json* entries = doc->Find("entries");
    for (const std::string& locale : texts.Locales()) {
        FUZZ_CHECK(texts.SelectLocale(locale));
        if (!entries) continue;
        for (const auto& [key, value] : entries->Members()) {
            // Every entry written as an object is in the table, whatever it holds.
            if (entries->IsObject() && value.IsObject()) FUZZ_CHECK(texts.Has(engine::Localization::kUiText, key));
            (void)texts.Get(engine::Localization::kUiText, key);
        }
    }
    (void)texts.Get(engine::Localization::kUiText, "not in any table");
    return 0;
}
