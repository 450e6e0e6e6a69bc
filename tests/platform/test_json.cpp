/*
 * Turns small structs into JSON text and back, and parses and dumps documents directly.
 * ENGINE_RECORD ties the fields of the structs declared here to keys, and EncodeRecord and
 * DecodeRecord work from that. Output is compared as exact text, so key order and number
 * formatting count as much as the values. The refusal tests cover broken text, wrong types, deep
 * nesting, oversized text and numbers out of range.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Record.h"

namespace demo {

struct Cell {
    int number = 0;
    bool isGiven = false;
};
ENGINE_RECORD(Cell, number, isGiven)

// Field order differs from alphabetical on purpose.
struct Board {
    // The default differs from the values the tests encode, so reading -1 back shows that the key
    // was missing and the field was left alone.
    int level = -1;
    std::string mode = "Easy";
    std::vector<Cell> blocks;
    float time = 0;
};
ENGINE_RECORD(Board, level, mode, blocks, time)

}  // namespace demo

using engine::DecodeRecord;
using engine::EncodeRecord;

TEST(JsonRecord, KeysInFieldOrderAndRoundTrip) {
    demo::Board b{12, "Hard", {{5, true}, {0, false}}, 61.5f};
    const std::string text = EncodeRecord(b);
    // 61.5 is exact in binary floating point, so neither this text nor the later comparison of
    // time needs a tolerance.
    EXPECT_EQ(text,
              R"({"level":12,"mode":"Hard","blocks":[{"number":5,"isGiven":true},{"number":0,"isGiven":false}],"time":61.5})");
    auto back = DecodeRecord<demo::Board>(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->level, 12);
    EXPECT_EQ(back->mode, "Hard");
    ASSERT_EQ(back->blocks.size(), 2u);
    EXPECT_EQ(back->blocks[0].number, 5);
    EXPECT_TRUE(back->blocks[0].isGiven);
    EXPECT_EQ(back->time, 61.5f);
}

TEST(JsonRecord, UnknownKeysIgnoredMissingKeysKeepDefaults) {
    // Level and mode are left out, unknown keys appear both at the top and inside a block, and the
    // float field is given as the integer 3.
    auto b = DecodeRecord<demo::Board>(R"({"extra":{"deep":[1,2]},"time":3,"blocks":[{"number":4,"colour":"red"}]})");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->level, -1);
    EXPECT_EQ(b->mode, "Easy");
    EXPECT_EQ(b->time, 3.f);
    ASSERT_EQ(b->blocks.size(), 1u);
    EXPECT_EQ(b->blocks[0].number, 4);
    EXPECT_FALSE(b->blocks[0].isGiven);
}

TEST(JsonRecord, BadInputIsRefusedWithAReason) {
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"not json", "{\"level\":"},
        {"wrong type", R"({"level":"twelve"})"},
        {"not an object", "[1,2,3]"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        // Declared inside the loop, so a message left by an earlier case cannot satisfy the check
        // for a reason.
        std::string error;
        EXPECT_FALSE(DecodeRecord<demo::Board>(c.text, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

namespace {
// Nested(2) gives "[[1]]": depth counts the brackets, and the number inside adds no level.
std::string Nested(int depth) { return std::string(depth, '[') + "1" + std::string(depth, ']'); }
}  // namespace

TEST(JsonParse, DepthLimit) {
    std::string error;
    auto ok = engine::ParseJson(Nested(64), &error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(engine::DumpJson(*ok), Nested(64));

    EXPECT_FALSE(engine::ParseJson(Nested(65), &error));
    EXPECT_NE(error.find("nested deeper than 64"), std::string::npos) << error;

    // Mixed objects and arrays count alike; brackets inside strings do not.
    std::string mixed;
    // Even steps open an object and odd steps an array, so the 65 openers are 33 objects and 32
    // arrays.
    for (int i = 0; i < 65; ++i) mixed += i % 2 ? "[" : "{\"k\":";
    EXPECT_FALSE(engine::ParseJson(mixed, &error));
    // The escaped quote in the middle keeps the string open. A scanner that took it for the end
    // would count the 200 braces after it as nesting.
    EXPECT_TRUE(engine::ParseJson("{\"text\":\"" + std::string(200, '[') + "\\\"" + std::string(200, '{') + "\"}"));
    // Records go through the same limit.
    EXPECT_FALSE(DecodeRecord<demo::Board>(R"({"blocks":)" + Nested(70) + "}", &error));
}

TEST(JsonParse, SizeLimit) {
    std::string error;
    const std::string big = "\"" + std::string(100, 'a') + "\"";
    // The limit counts the bytes of the whole text, quotes included: 100 letters make 102 bytes,
    // which pass at 102 and fail at 101.
    EXPECT_TRUE(engine::ParseJson(big, &error, big.size()));
    EXPECT_FALSE(engine::ParseJson(big, &error, big.size() - 1));
    EXPECT_NE(error.find("over the limit"), std::string::npos) << error;

    const std::string huge = "\"" + std::string(engine::kJsonMaxBytes, 'a') + "\"";
    EXPECT_FALSE(DecodeRecord<demo::Board>(huge, &error));
}

TEST(JsonParse, InvalidUtf8IsReplacedWhenWritten) {
    engine::Json j = engine::Json::MakeObject();
    // Each bad byte becomes its own U+FFFD, written EF BF BD: one for ff, two for c0 af and two
    // for the cut-off e2 82.
    j.Set("name", std::string("bad \xff byte, overlong \xc0\xaf, cut \xe2\x82"));
    j.Set("fine", "Лёгкий €");
    EXPECT_EQ(engine::DumpJson(j),
              "{\"name\":\"bad \xEF\xBF\xBD byte, overlong \xEF\xBF\xBD\xEF\xBF\xBD, cut \xEF\xBF\xBD\xEF\xBF\xBD\","
              "\"fine\":\"Лёгкий €\"}");
}

TEST(JsonParse, TextRoundTripsThroughTheDocument) {
    // The big number is 2^64 - 1, which a double cannot hold exactly, so getting the same digits
    // back shows that it is kept as an integer.
    const std::string text = R"({"a":[1,-2,3.5,true,false,null,"q\"\\\n\u0001"],"big":18446744073709551615,"e":1e+300})";
    auto doc = engine::ParseJson(text);
    ASSERT_TRUE(doc);
    EXPECT_EQ(engine::DumpJson(*doc), text);
}

namespace demo {
struct Counts {
    int wins = 0;
    float time = 0;
    bool done = false;
    std::vector<int> times;
};
ENGINE_RECORD(Counts, wins, time, done, times)
}  // namespace demo

// A number that does not fit its field makes the record unreadable, as any other damage does:
// taking 4294967301 as 5, 5.7 as 5 or 1e308 as INT_MIN would turn damage into a wrong value.
TEST(JsonRecord, NumbersMustFitTheirField) {
    // The rows sit at the edges of int: 2147483648 is one above its maximum, and 4294967301 is
    // 2^32 + 5, whose low 32 bits are 5. 5.0 is accepted because it is whole, and 1e39 is past the
    // float maximum of about 3.4e38.
    struct Case {
        const char* text;
        bool readable;
        // Compared only when the record was read; in the refused rows the 0 is a filler.
        int wins;
    } cases[] = {
        {R"({"wins":5})", true, 5},
        {R"({"wins":5.0})", true, 5},
        {R"({"wins":-2147483648})", true, -2147483648},
        {R"({"wins":2147483647})", true, 2147483647},
        {R"({"wins":2147483648})", false, 0},
        {R"({"wins":4294967301})", false, 0},
        {R"({"wins":5.7})", false, 0},
        {R"({"wins":3.9e94})", false, 0},
        {R"({"wins":1e308})", false, 0},
        {R"({"wins":18446744073709551615})", false, 0},
        {R"({"wins":true})", false, 0},
        {R"({"wins":"5"})", false, 0},
        {R"({"times":[1,2.5]})", false, 0},
        {R"({"time":1e39})", false, 0},
        {R"({"done":1})", false, 0},
    };
    for (const Case& c : cases) {
        std::string error;
        auto r = engine::DecodeRecord<demo::Counts>(c.text, &error);
        EXPECT_EQ(r.has_value(), c.readable) << c.text;
        if (r) EXPECT_EQ(r->wins, c.wins) << c.text;
        else EXPECT_FALSE(error.empty()) << c.text;
    }
}
