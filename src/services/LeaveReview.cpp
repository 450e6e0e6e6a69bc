/*
 * Decides after a win whether the review panel is due, holds it back until nothing lies in front
 * of it, and builds the panel itself. CheckNeedtoReview compares the stored date with the clock
 * and sets waiting_. ShowWhenClear then shows the panel at once, or is called again through
 * ClosingWatch and CheckWaiting when a watched panel is disabled. Showing the panel writes the new
 * date, which starts the next seven days. The stored date is text and goes back through
 * ParseStoredDate, which accepts several written forms. completionDialog must be set before the
 * first due check, or that dialog neither holds the panel back nor brings it up on closing.
 */
#include "services/LeaveReview.h"

#include <cctype>
#include <charconv>
#include <array>
#include <cstdio>
#include <vector>

#include "platform/Browser.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Settings.h"
#include "services/AnalitycManager.h"
#include "ui/KeyboardFocus.h"
#include "ui/Panels.h"
#include "ui/ScreenKit.h"

using engine::DateTime;
using engine::Node;

namespace {

constexpr double kDaysBetweenPrompts = 7.0;

engine::KeyValueStore& Store() { return engine::KeyValueStore::Current(); }

// The numbers of a date-and-time text in the order they stand, with whether it ends in AM or PM.
struct Pieces {
    std::vector<int> numbers;
    std::vector<char> separators;  // the character before each number after the first
    int meridiem = 0;              // 0 none, 1 AM, 2 PM
};

// Gives nothing for a word other than AM or PM, in either case, so a date with a spelled-out month
// is refused rather than half read.
std::optional<Pieces> Split(std::string_view text) {
    Pieces p;
    std::size_t i = 0;
    while (i < text.size()) {
        // The cast matters: isdigit and isalpha are undefined for the negative values a plain char
        // can hold in non-ASCII text.
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isdigit(c)) {
            int v = 0;
            auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), v);
            // The run starts with a digit, so the one way to fail here is a number too large for
            // an int.
            if (ec != std::errc()) return std::nullopt;
            p.numbers.push_back(v);
            i = static_cast<std::size_t>(end - text.data());
        } else if (std::isalpha(c)) {
            std::string word;
            while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])))
                word += static_cast<char>(std::toupper(static_cast<unsigned char>(text[i++])));
            if (word == "AM") p.meridiem = 1;
            else if (word == "PM") p.meridiem = 2;
            else return std::nullopt;
        } else {
            // Of several characters between two numbers only the first is kept: in "14. 03" the
            // dot makes the sizes equal and the space is then skipped. separators[0] is therefore
            // what directly follows the first number, and anything before that number is dropped.
            if (!p.numbers.empty() && p.separators.size() + 1 == p.numbers.size()) p.separators.push_back(text[i]);
            ++i;
        }
    }
    return p;
}

// The day has no upper limit in the range check; it is settled by building the date and seeing
// whether the same day comes back.
bool Valid(int y, int m, int d, int h, int min, int s) {
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || h < 0 || h > 23 || min < 0 || min > 59 || s < 0 || s > 59)
        return false;
    return DateTime::From(y, m, d).day == d;  // no 31 April
}

}  // namespace

// Tries the fixed form first, then the loose pieces. "3/14/2024 10:00:00 AM" splits into 3, 14,
// 2024, 10, 0, 0 with AM; under "en" the slash puts the month first, giving 14 March 2024, 10:00.
std::optional<DateTime> LeaveReview::ParseStoredDate(std::string_view text, std::string_view languageCode) {
    if (auto exact = DateTime::ParseText(text)) return exact;
    auto p = Split(text);
    // Three date numbers plus hour and minute are the least accepted, so a date without a time is
    // refused; seconds default to 0.
    if (!p || p->numbers.size() < 5 || p->numbers.size() > 6) return std::nullopt;
    auto& n = p->numbers;
    int h = n[3], min = n[4], s = n.size() == 6 ? n[5] : 0;
    if (p->meridiem) {
        if (h < 1 || h > 12) return std::nullopt;
        // The remainder turns 12 into 0 before the afternoon is added: 12 AM becomes 0, 12 PM
        // becomes 12 and 3 PM becomes 15.
        h = h % 12 + (p->meridiem == 2 ? 12 : 0);
    }
    // Year first (2024/03/14, 2024.03.14), else the year third and the other two by the culture.
    std::vector<std::array<int, 3>> orders;  // year, month, day
    // No day or month exceeds 31, so a larger first number can only be the year.
    if (n[0] > 31) {
        orders.push_back({n[0], n[1], n[2]});
    } else {
        // Only English with slashes reads the month first; English with dots goes day first like
        // the other languages.
        bool monthFirst = languageCode == "en" && p->separators.size() > 0 && p->separators[0] == '/';
        std::array<int, 3> mdy{n[2], n[0], n[1]}, dmy{n[2], n[1], n[0]};
        orders.push_back(monthFirst ? mdy : dmy);
        orders.push_back(monthFirst ? dmy : mdy);
    }
    // The first order that makes a real date wins, so the culture matters only when both fit.
    // "03/04/2024" is 4 March under "en" and 3 April otherwise, while "14/03/2024" is 14 March
    // under either, as there is no month 14.
    for (auto& [y, m, d] : orders)
        if (Valid(y, m, d, h, min, s)) return DateTime::From(y, m, d, h, min, s);
    return std::nullopt;
}

// The earliest date stands for "never shown"; it lies so far back that the seven-day test passes.
DateTime LeaveReview::LastReview() {
    if (!Store().HasKey("LastReview")) return DateTime::Min();
    std::string text = Store().GetString("LastReview");
    if (auto when = ParseStoredDate(text, engine::DeviceInfo::Current().SystemLanguageCode())) return *when;
    // Unreadable: as if never shown, so the panel comes at the next win and the date is rewritten.
    engine::Log::Error("LastReview: unreadable date \"" + text.substr(0, 40) + "\"; read as never");
    return DateTime::Min();
}

void LeaveReview::SetLastReview(const DateTime& when) { Store().SetString("LastReview", when.ToText()); }

// Anything but the exact text "False" counts as true, so a damaged value leaves the prompt on.
bool LeaveReview::ReviewIsNeed() { return Store().GetString("ReviewIsNeed", "True") != "False"; }
void LeaveReview::SetReviewIsNeed(bool need) { Store().SetString("ReviewIsNeed", need ? "True" : "False"); }

// Clears the pointer only if it still names this object; otherwise destroying an older prompt
// would drop a newer one that has already woken.
LeaveReview::~LeaveReview() {
    if (instance == this) instance = nullptr;
}

void LeaveReview::Awake() { instance = this; }

void LeaveReview::CheckNeedtoReview() {
    if (!ReviewIsNeed()) return;
    DateTime now = engine::Calendar::Current().Now();
    // Fractions of a day are kept, so the time of day counts: 561600 seconds are 6.5 days and too
    // early, 604800 are 7.0 and enough.
    double days = static_cast<double>(engine::SecondsBetween(LastReview(), now)) / 86400.0;
    char text[48];
    std::snprintf(text, sizeof text, "%.4f", days);
    engine::Log::Info(text);
    if (days >= kDaysBetweenPrompts) {
        waiting_ = true;
        // The watches go on before the first attempt: if something is in front, ShowWhenClear just
        // returns, and the closing of that panel is what calls it again.
        WatchPanelsInFront();
        ShowWhenClear();
    }
}

bool LeaveReview::SomethingInFront() const {
    if (completionDialog && completionDialog->ActiveInHierarchy()) return true;
    for (Node* p : kit::Panels(kit::PanelKind::Notice))
        if (p->ActiveInHierarchy()) return true;
    return false;
}

namespace {

// Tells the review prompt that a panel in front of it closed.
class ClosingWatch : public engine::Behaviour {
public:
    void OnDisable() override {
        // A frame later: whatever the closing button opens next (the menu's own notices) is up by then.
        engine::Engine::Current().Tasks().Invoke(0, [] {
            // The instance is looked up when the task runs instead of being captured, since the
            // prompt may be gone a frame later.
            if (LeaveReview::instance) LeaveReview::instance->CheckWaiting();
        });
    }
};

}  // namespace

// Runs its body once per prompt, so repeated checks don't stack several watches on the same panel.
// The list of notices is taken at that moment, so a notice must be registered by then for its
// closing to bring up the prompt.
void LeaveReview::WatchPanelsInFront() {
    if (watching_) return;
    watching_ = true;
    if (completionDialog) completionDialog->AddBehaviour<ClosingWatch>();
    for (Node* p : kit::Panels(kit::PanelKind::Notice)) p->AddBehaviour<ClosingWatch>();
}

void LeaveReview::CheckWaiting() { ShowWhenClear(); }

void LeaveReview::ShowWhenClear() {
    if (!waiting_ || SomethingInFront()) return;
    // Cleared before showing, so the closing of further panels doesn't open the prompt again.
    waiting_ = false;
    Rewiew();
    if (AnalitycManager::instance) AnalitycManager::instance->LeaveFeedbackShow();
    // The date is written when the panel shows, not when the player answers, so "Not now" also
    // waits seven days. A prompt still waiting when the game ends has written nothing and is due
    // again at the next check.
    SetLastReview(engine::Calendar::Current().Now());
}

void LeaveReview::Rewiew() {
    if (!_leaveRewiev) return;
    // Over a board in play it pauses the game as any panel does; over the home screen it leaves
    // the menu as it is.
    if (kit::HasPanelHost() && !kit::BoardCovered()) {
        kit::OpenPanel(_leaveRewiev);
        return;
    }
    _leaveRewiev->SetActive(true);
    _leaveRewiev->SetAsLastSibling();
}

void LeaveReview::OpenUrl() {
    std::string url = engine::Settings::Current().StoreUrl();
    if (url.empty()) {
        engine::Log::Error("LeaveReview: no store page address is set");
        return;
    }
    engine::Browser::Current().Open(url);
}

void LeaveReview::Close() {
    if (!_leaveRewiev) return;
    if (kit::HasPanelHost()) kit::ClosePanel(_leaveRewiev);
    else _leaveRewiev->SetActive(false);
}

// The column takes its children in the order they are made, so the empty Gap groups are the
// spacing between them. The button callbacks hold a raw pointer to the LeaveReview, which belongs
// to the same panel as the buttons.
LeaveReview* BuildLeaveReview(Node* parent) {
    using engine::Align;
    using engine::Anchors;
    Node* card = nullptr;
    Node* panel = kit::Anchor(kit::ModalCard(parent, "ReviewPanel", {}, &card), Anchors::Fill());
    kit::Anchor(card, Anchors::Centered({900, 980}));
    Node* lines = kit::Anchor(kit::Column(card, "Content", {}, {.padding = {0, 60, 0, 0}, .across = engine::Place::Center}),
                              Anchors::Fill());
    Node* disc = kit::Box(lines, "Disc", {0, 0, 180, 180}, kit::Role::CardAlt, 90);
    kit::Anchor(kit::Icon(disc, "Icon", {}, "icon:star", kit::Fixed(engine::Color::Bytes(245, 166, 35))),
                Anchors::Centered({110, 110}));
    kit::Group(lines, "Gap", {0, 0, 0, 30});
    Node* title = kit::KeyLabel(lines, "Title", {0, 0, 800, 150}, "Enjoying Sudoku?", 60, kit::Role::Text, Align::Center, true);
    title->GetText()->SetWrap(true);
    Node* body = kit::KeyLabel(lines, "Text", {0, 0, 760, 170}, "Review prompt text", 40, kit::Role::Subtle, Align::Top);
    body->GetText()->SetWrap(true);
    kit::Group(lines, "Gap2", {0, 0, 0, 30});

    auto* review = panel->AddBehaviour<LeaveReview>();
    review->_leaveRewiev = panel;
    Node* rate = kit::TextButton(lines, "Rate", {0, 0, 760, 116}, "Rate the game", kit::Role::Accent, kit::Role::OnAccent,
                                 [review] {
                                     // The click is reported before the store page opens, and the
                                     // panel closes even when no address is set. ReviewIsNeed
                                     // stays as it was, so rating does not end the prompts.
                                     if (AnalitycManager::instance) AnalitycManager::instance->LeaveFeedbackClick();
                                     review->OpenUrl();
                                     review->Close();
                                 });
    kit::Group(lines, "Gap3", {0, 0, 0, 24});
    Node* later = kit::TextButton(lines, "Later", {0, 0, 760, 100}, "Not now", kit::Role::Secondary, kit::Role::Text,
                                  [review] { review->Close(); }, 42);
    kit::MainButton(rate);
    kit::BackButtons(panel, {later});
    kit::Group(lines, "Gap4", {0, 0, 0, 10});
    Node* never = kit::KeyLabel(lines, "Never", {0, 0, 760, 80}, "Don't ask again", 38, kit::Role::Subtle);
    never->AddButton().onClick.AddListener([review] {
        // Stored, so it outlasts this run: CheckNeedtoReview returns at its first line until the
        // value is set to true again.
        LeaveReview::SetReviewIsNeed(false);
        review->Close();
    });
    kit::RegisterPanel(panel, kit::PanelKind::Panel);
    panel->SetActive(false);
    return review;
}
