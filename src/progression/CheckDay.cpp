#include "progression/CheckDay.h"

#include <array>
#include <cctype>
#include <string>

#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "progression/Achievements.h"
#include "progression/DailyTask.h"

using engine::DateTime;

namespace {

bool Digits(std::string_view s) {
    if (s.empty() || s.size() > 4) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

int Number(std::string_view s) {
    int v = 0;
    for (char c : s) v = v * 10 + (c - '0');
    return v;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Splits on one separator; empty when the count of parts is not one of those allowed.
std::vector<std::string_view> Split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= s.size(); ++i)
        if (i == s.size() || s[i] == sep) {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    return parts;
}

std::optional<DateTime> Valid(int y, int mo, int d, int h, int mi, int s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
    if (y < 1 || y > 9999 || mo < 1 || mo > 99 || d < 1 || d > 99 || h > 99 || mi > 99 || s > 99) return std::nullopt;
    return DateTime::ParseText(buf);
}

// A culture's general date-and-time text: a date of three numbers joined by '.', '/' or '-',
// then a time of hours, minutes and maybe seconds, maybe with AM or PM.
std::optional<DateTime> ParseCulture(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    std::size_t space = text.find(' ');
    std::string_view date = text.substr(0, space);
    std::string_view rest = space == std::string_view::npos ? std::string_view{} : text.substr(space + 1);

    char sep = 0;
    for (char c : {'.', '/', '-'})
        if (date.find(c) != std::string_view::npos) sep = c;
    if (!sep) return std::nullopt;
    auto fields = Split(date, sep);
    if (fields.size() != 3) return std::nullopt;
    for (auto f : fields)
        if (!Digits(f)) return std::nullopt;

    int h = 0, mi = 0, s = 0;
    int ampm = 0;  // 1 AM, 2 PM
    if (!rest.empty()) {
        std::size_t sp = rest.find(' ');
        std::string_view clock = rest.substr(0, sp);
        if (sp != std::string_view::npos) {
            std::string marker = Lower(rest.substr(sp + 1));
            std::erase(marker, '.');
            std::erase(marker, ' ');
            if (marker == "am") ampm = 1;
            else if (marker == "pm") ampm = 2;
            else return std::nullopt;
        }
        auto parts = Split(clock, ':');
        if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
        for (auto p : parts)
            if (!Digits(p) || p.size() > 2) return std::nullopt;
        h = Number(parts[0]);
        mi = Number(parts[1]);
        s = parts.size() == 3 ? Number(parts[2]) : 0;
        if (ampm) {
            if (h < 1 || h > 12) return std::nullopt;
            h = h % 12 + (ampm == 2 ? 12 : 0);
        }
    }

    int a = Number(fields[0]), b = Number(fields[1]), c = Number(fields[2]);
    if (fields[0].size() == 4) return Valid(a, b, c, h, mi, s);  // year first
    if (fields[2].size() != 4) return std::nullopt;
    // Day first with dots and dashes; with slashes the month comes first where the clock has
    // AM and PM (the American form), else the day, unless only the other order makes a date.
    bool monthFirst = sep == '/' && ampm != 0;
    auto first = monthFirst ? Valid(c, a, b, h, mi, s) : Valid(c, b, a, h, mi, s);
    if (first || sep != '/') return first;
    return monthFirst ? Valid(c, b, a, h, mi, s) : Valid(c, a, b, h, mi, s);
}

}  // namespace

std::optional<DateTime> CheckDay::ParseStored(std::string_view text) {
    if (auto exact = DateTime::ParseText(text)) return exact;
    return ParseCulture(text);
}

DateTime CheckDay::PrevDay() {
    auto& store = engine::KeyValueStore::Current();
    if (!store.HasKey(kKey)) return DateTime::Min();
    std::string text = store.GetString(kKey, "");
    auto t = ParseStored(text);
    if (!t) {
        engine::Log::Error(std::string("CheckDay: unreadable \"") + kKey + "\" (\"" + text + "\"); starting a new day");
        return DateTime::Min();
    }
    // A day change stores at most the midnight after next: anything later would hold the daily
    // tasks back for days (a clock set back, a damaged value).
    DateTime latest = engine::Calendar::Current().Now().Date().AddDays(2);
    if (*t > latest) {
        engine::Log::Error(std::string("CheckDay: \"") + kKey + "\" lies in the future (" + text + "); starting a new day");
        return DateTime::Min();
    }
    return *t;
}

bool CheckDay::DayPassed(const DateTime& now) { return now > PrevDay(); }

void CheckDay::CatchUp() {
    if (DayPassed(engine::Calendar::Current().Now())) Check();
}

void CheckDay::Check() {
    DateTime prev = PrevDay();
    engine::Log::Info("check");
    DateTime now = engine::Calendar::Current().Now();
    if (!(now > prev)) return;
    NewDay(now.Date().AddDays(1));
}

void CheckDay::ChangeDayAhead(const DateTime& now) {
    // The day about to begin ends at the midnight after next.
    DateTime dayEnd = now.Date().AddDays(2);
    if (!(PrevDay() < dayEnd)) return;
    NewDay(dayEnd);
}

void CheckDay::NewDay(const DateTime& dayEnd) {
    if (DailyTask::instance) DailyTask::instance->UpdateConfig();
    DailyTask::ResetCounters();
    engine::Log::Info("new day");
    DailyTask::NewDay();
    engine::KeyValueStore::Current().SetString("giveReward", "False");
    ++Achievements::DayInGame;
    Achievements::StoreCounters();
    if (Achievements::instance)
        for (int j = 0; j < Achievements::TierCount(6); ++j) Achievements::instance->UpdateAchieve(6, j, false);
    engine::KeyValueStore::Current().SetString(kKey, dayEnd.ToText());
}
