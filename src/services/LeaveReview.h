#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Behaviour.h"
#include "platform/Calendar.h"

namespace engine {
class Node;
}

// The review prompt: after a win, at most once every seven days, a panel that offers the game's
// store page.
class LeaveReview : public engine::Behaviour {
public:
    static inline LeaveReview* instance = nullptr;
    engine::Node* _leaveRewiev = nullptr;
    // The play screen's completion dialog, which the panel waits behind.
    engine::Node* completionDialog = nullptr;

    // "LastReview": when the panel was last shown, written as "yyyy-MM-dd HH:mm:ss" (local time).
    // Absent, or unreadable in any known form, it reads as the earliest date.
    static engine::DateTime LastReview();
    static void SetLastReview(const engine::DateTime& when);
    // "ReviewIsNeed" ("True"/"False", absent reads as true): whether the panel may still show.
    static bool ReviewIsNeed();
    static void SetReviewIsNeed(bool need);

    // After the completion dialog: shows the panel when seven days or more passed since it last did,
    // once the completion dialog and any notice (a new level, say) are closed: one panel at a time.
    void CheckNeedtoReview();
    void Rewiew();
    // Whether the panel is due and waits for what lies in front of it to close.
    bool Waiting() const { return waiting_; }
    void CheckWaiting();
    void OpenUrl();
    void Close();

    // A stored date in the fixed form, or in the general date-and-time form of a device culture
    // ("3/14/2024 10:00:00 AM", "14.03.2024 10:00:00", "14/03/2024 10:00:00"); month and day are
    // read in the order of the device's language when both would fit.
    static std::optional<engine::DateTime> ParseStoredDate(std::string_view text, std::string_view languageCode);

    ~LeaveReview() override;
    void Awake() override;

private:
    // The completion dialog or a notice is showing.
    bool SomethingInFront() const;
    // Shows the waiting panel once nothing lies in front of it; told whenever such a panel closes.
    void ShowWhenClear();
    void WatchPanelsInFront();
    bool waiting_ = false;
    bool watching_ = false;
};

// The review panel, hidden, with its controls; registered as a panel of the menu.
LeaveReview* BuildLeaveReview(engine::Node* parent);
