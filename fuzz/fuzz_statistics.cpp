// The statistics record: a value that does not fit its field makes the whole record unreadable,
// and a record that reads back is written and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "progression/StatisticsData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string why;
    auto record = engine::DecodeRecord<StatisticsData>(text, &why);
    if (!record) {
        FUZZ_CHECK(!why.empty());
        return 0;
    }
    std::string written = engine::EncodeRecord(*record);
    auto again = engine::DecodeRecord<StatisticsData>(written);
    FUZZ_CHECK(again);
    FUZZ_CHECK(again->Games == record->Games && again->Wons == record->Wons &&
               again->GamesWonWithoutMistakes == record->GamesWonWithoutMistakes && again->Series == record->Series &&
               again->BestSeries == record->BestSeries && again->Times == record->Times);
    return 0;
}
