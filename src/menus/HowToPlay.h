#pragma once

#include <array>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Widgets.h"

namespace engine {
class Node;
}

// The slide-show tutorial. Pages sit side by side one page width apart; a page's button slides
// to the next one, the last page's closes the tutorial as Skip does.
class HowToPlay : public engine::Behaviour {
public:
    // Raised when a tutorial shows, when its last page is passed, and when it is skipped.
    static inline engine::Event<> started;
    static inline engine::Event<> completed;
    static inline engine::Event<> skipped;
    // The tutorial of a first start ended and the first level came on the board.
    static inline engine::Event<> firstLevelStarted;

    std::vector<engine::Node*> Panels;
    // The dots under the pages, one per page; the current one is drawn in the accent.
    std::vector<engine::Node*> dots;

    void OnEnable() override;
    void OnDisable() override;

    void Continue(int i);
    void Skip();
    void CloseLearning();
    engine::Sequence Slide(int i);

    // The page in view, or the one being slid to.
    int CurrentPage() const { return page_; }
    bool IsSliding() const;

private:
    void PlacePages(int i);
    void MarkDot(int i);
    int page_ = 0;
    engine::TaskId slide_ = 0;
};

// The two variants: 1 teaches the rules first, then the controls; 2 is a shorter start. The levels
// pictured are those that open Medium, Hard and Expert.
HowToPlay* BuildHowToPlay(engine::Node* parent, int variant, const std::array<int, 3>& openingLevels);
