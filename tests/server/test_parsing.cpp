// The parsing under every request, and the command line, without a server.
#include <gtest/gtest.h>

#include <map>

#include "Form.h"
#include "GameService.h"
#include "Options.h"
#include "Requests.h"
#include "Text.h"

namespace servertest {
namespace {

using namespace gameserver;

TEST(Parsing, FormBodiesDecodeOrFailWhole) {
    using Fields = std::vector<FormField>;
    const std::pair<std::string, std::optional<Fields>> cases[] = {
        {"name=g1&password=-42", Fields{{"name", "g1"}, {"password", "-42"}}},
        {"variables%5B%5D=score+769&variables%5B%5D=games%20769",
         Fields{{"variables[]", "score 769"}, {"variables[]", "games 769"}}},
        {"user_name=A%26B%3DC", Fields{{"user_name", "A&B=C"}}},
        {"a=%e2%82%ac", Fields{{"a", "\xE2\x82\xAC"}}},
        {"a=1&&b=&", Fields{{"a", "1"}, {"b", ""}}},
        {"=v", Fields{{"", "v"}}},
        {"", Fields{}},
        {"a", std::nullopt},
        {"a=1&b", std::nullopt},
        {"a=%", std::nullopt},
        {"a=%4", std::nullopt},
        {"a=%G1", std::nullopt},
        {"%zz=1", std::nullopt},
        {"a=1&a=2&a=3&a=4&a=5", std::nullopt},  // over the field limit of 4 used here
    };
    for (const auto& [body, expected] : cases) {
        std::string error;
        const auto fields = ParseForm(body, 4, &error);
        EXPECT_EQ(fields, expected) << body;
        if (!expected) {
            EXPECT_FALSE(error.empty()) << body;
        }
        if (fields) {
            EXPECT_EQ(ParseForm(EncodeForm(*fields), 4, nullptr), fields) << body;
        }
    }
}

TEST(Parsing, TextIsUtf8WithoutControlCharacters) {
    const std::pair<std::string, std::optional<std::size_t>> cases[] = {
        {"Guest", 5},
        {"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", 4},  // Иван
        {"\xF0\x9F\xA7\xA9", 1},                  // a puzzle piece, outside the BMP
        {"a\xC2\xA0" "b", 3},                      // no-break space is not a control
        {"", 0},
        {std::string("a\0b", 3), std::nullopt},
        {"tab\there", std::nullopt},
        {"del\x7F", std::nullopt},
        {"\xC2\x85", std::nullopt},          // NEL, a C1 control
        {"\xC0\xAF", std::nullopt},          // overlong "/"
        {"\xE0\x80\xAF", std::nullopt},      // overlong, three bytes
        {"\xED\xA0\x80", std::nullopt},      // a surrogate
        {"\xF4\x90\x80\x80", std::nullopt},  // above U+10FFFF
        {"\xE2\x82", std::nullopt},          // cut short
        {"\x80", std::nullopt},
        {"\xFF", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(CheckedTextLength(text), expected) << text;
}

TEST(Parsing, DecimalsAreStrictAndRangeChecked) {
    constexpr std::int64_t lo = INT64_MIN, hi = INT64_MAX;
    EXPECT_EQ(ParseDecimal("-9223372036854775808", lo, hi), lo);
    EXPECT_EQ(ParseDecimal("9223372036854775807", lo, hi), hi);
    EXPECT_EQ(ParseDecimal("9223372036854775808", lo, hi), std::nullopt);
    EXPECT_EQ(ParseDecimal("-9223372036854775809", lo, hi), std::nullopt);
    EXPECT_EQ(ParseDecimal("-0", -5, 5), 0);
    EXPECT_EQ(ParseDecimal("007", 0, 10), 7);
    EXPECT_EQ(ParseDecimal("11", 0, 10), std::nullopt);
    for (const char* bad : {"", "-", "+1", " 1", "1 ", "1e3", "0x1", "1.0", "--1", "1-"}) {
        EXPECT_EQ(ParseDecimal(bad, lo, hi), std::nullopt) << bad;
    }
}

TEST(Parsing, BearerTokensHaveTheIssuedShape) {
    const std::string token(43, 'a');
    EXPECT_EQ(BearerToken("Bearer " + token), token);
    EXPECT_EQ(BearerToken("BEARER " + token), token);
    EXPECT_EQ(BearerToken("Bearer " + token + "a"), std::nullopt);
    EXPECT_EQ(BearerToken("Bearer  " + token.substr(1)), std::nullopt);
    EXPECT_EQ(BearerToken("Bearer " + token.substr(1) + "="), std::nullopt);
    EXPECT_EQ(BearerToken("Basic " + token), std::nullopt);
    EXPECT_EQ(BearerToken(""), std::nullopt);
    EXPECT_EQ(NewToken().size(), kTokenLength);
    EXPECT_TRUE(BearerToken("Bearer " + NewToken()));
}

TEST(Parsing, CommandLineDefaultsAndForms) {
    std::map<std::string, std::string> vars = {{"XDG_DATA_HOME", "/data"}, {"HOME", "/home/p"}};
    const Environment env = [&](const char* name) -> const char* {
        auto it = vars.find(name);
        return it == vars.end() ? nullptr : it->second.c_str();
    };
    std::string error;
    auto o = ParseOptions({}, env, &error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->server.host, "127.0.0.1");
    EXPECT_EQ(o->server.port, 8080);
    EXPECT_EQ(o->db, "sqlite:/data/sudoku-server/server.db");
    EXPECT_GE(o->argon2.passes, 2u);
    EXPECT_GE(o->argon2.memoryKiB, 19456u);
    EXPECT_LT(o->hashQueue, o->server.threads);

    vars.erase("XDG_DATA_HOME");
    EXPECT_EQ(ParseOptions({}, env, &error)->db, "sqlite:/home/p/.local/share/sudoku-server/server.db");
    vars["XDG_DATA_HOME"] = "relative/path";  // not absolute: ignored, as XDG says
    EXPECT_EQ(ParseOptions({}, env, &error)->db, "sqlite:/home/p/.local/share/sudoku-server/server.db");

    o = ParseOptions({"--listen", "[::1]:9000", "--db", "postgresql://u@h/db", "--trusted-proxy", "::ffff:10.1.2.3",
                      "--threads", "8"},
                     env, &error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->server.host, "::1");
    EXPECT_EQ(o->server.port, 9000);
    EXPECT_EQ(o->db, "postgresql://u@h/db");
    EXPECT_FALSE(o->defaultDb);
    EXPECT_EQ(o->server.trustedProxies, std::vector<std::string>{"10.1.2.3"});
    EXPECT_EQ(o->hashQueue, 4u);
    EXPECT_EQ(DescribeStoreUrl("postgresql://user:secret@host/db"), "postgresql");

    o = ParseOptions({"--request-timeout", "30", "--max-header-bytes", "4096", "--max-connections", "500",
                      "--max-connections-per-address", "0", "--db-timeout", "5"},
                     env, &error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->server.requestTimeoutSeconds, 30);
    EXPECT_EQ(o->server.maxHeaderBytes, 4096u);
    EXPECT_EQ(o->server.maxConnections, 500u);
    EXPECT_EQ(o->server.maxConnectionsPerAddress, 0u);
    EXPECT_EQ(o->dbTimeoutSeconds, 5);

    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"--listen", "::1:80"}, {"--listen", "host"}, {"--listen", "h:-1"}, {"--hash-queue", "8", "--threads", "8"},
             {"--argon2-memory", "8192"}, {"--trusted-proxy", "proxy.example"}, {"--token-days", "0"},
             {"--request-timeout", "0"}, {"--max-connections", "0"}, {"--db-timeout", "0"}}) {
        EXPECT_FALSE(ParseOptions(bad, env, &error)) << bad[0] << " " << bad[1];
    }
    EXPECT_TRUE(ParseOptions({"--weak-hashing-for-tests", "--argon2-memory", "8", "--argon2-passes", "1"}, env, &error));
}

}  // namespace
}  // namespace servertest
