/*
 * Draws levels and unlocks on the screens by reacting to three ExpManager announcements, which
 * Awake subscribes to. A replay either records how the nodes look now or puts the recorded looks
 * back, then redraws the level and the tournaments tab. A pass opens what its flags name and, when
 * it came from added experience, shows notices too. The recorded looks in setUp_ tie the two
 * together: they have to be taken before a pass changes the nodes, or an unlock would count as
 * part of the starting look.
 */
#include "progression/UnlocksView.h"

#include "platform/Node.h"
#include "platform/Widgets.h"
#include "play/Player.h"

using engine::Node;

namespace {

void Show(Node* n, bool on) {
    if (n) n->SetActive(on);
}

void SetInteractable(Node* n, bool on) {
    if (!n) return;
    if (auto* b = n->GetButton()) b->SetInteractable(on);
}

}  // namespace

void UnlocksView::Awake() {
    onReplay_ = ExpManager::replaying.Subscribe([this](bool afterWipe) { Replay(afterWipe); });
    onApplied_ = ExpManager::levelApplied.Subscribe([this](const ExpManager::Unlocks& pass) { Apply(pass); });
    onReached_ = ExpManager::levelReached.Subscribe([this](int level) { ShowLevel(level); });
}

// Keeps the node's lifetime beside its raw pointer, so that Replay can tell whether the node still
// exists. A component the node lacks is recorded as a filler (false, a default colour, an empty
// sprite).
void UnlocksView::Remember(Node* n) {
    if (!n) return;
    Looks l{n, n->Lifetime(), n->ActiveSelf(), n->GetButton() ? n->GetButton()->Interactable() : false,
            n->GetText() ? n->GetText()->GetColor() : engine::Color{}, n->GetImage() ? n->GetImage()->Sprite() : ""};
    setUp_.push_back(std::move(l));
}

void UnlocksView::Replay(bool afterWipe) {
    if (afterWipe) {
        for (auto& l : setUp_) {
            // A node destroyed since the recording leaves a dangling pointer here, so it is
            // skipped before anything reads it.
            if (l.alive.expired()) continue;
            l.node->SetActive(l.active);
            if (auto* b = l.node->GetButton()) b->SetInteractable(l.interactable);
            if (auto* t = l.node->GetText()) t->SetColor(l.textColor);
            if (auto* i = l.node->GetImage()) i->SetSprite(l.sprite);
        }
    } else {
        // Cleared first, so a new recording replaces the old one instead of adding second entries
        // for the same nodes.
        setUp_.clear();
        for (Node* n : {newLevelPanel, _newFunctions, _tournamentsButton, _lockTournaments, _openTournaments,
                        _lockTournamentsText, _openTournamentsText, _themeButton})
            Remember(n);
        for (Node* n : _newFeatures) Remember(n);
        for (Node* n : _unlockOnLevelOne) Remember(n);
        for (Node* n : _unlockedFunctionProfile) Remember(n);
        for (int d = 0; d < 3; ++d) {
            // The button sits on the caption's parent, and OpenDifficultySlot makes that parent
            // interactable, so it is recorded along with the caption.
            if (_newGameButtons[d]) Remember(_newGameButtons[d]->Parent());
            for (Node* n : {_newGameButtons[d], _lockOnLevel[d], _lockOnLevelText[d], _textOpenLevel[d], _imagesLevel[d],
                            _expForGame[d]})
                Remember(n);
        }
    }
    ShowLevel(PlayerStats::lvl());
    // The tournaments open at any level; their level only announces them.
    EnableTournaments();
}

void UnlocksView::ShowLevel(int level) {
    if (levelTextMenu && levelTextMenu->GetText()) levelTextMenu->GetText()->SetText(std::to_string(level));
}

void UnlocksView::CloseAllNotices() {
    for (auto* n : _newFeatures)
        if (n && n->ActiveSelf()) n->SetActive(false);
    for (auto* n : _unlockOnLevelOne)
        if (n && n->ActiveSelf()) n->SetActive(false);
}

// Closing the others first leaves this notice as the only one showing. k indexes the five entries
// of _newFeatures without a check.
void UnlocksView::Notify(int k) {
    CloseAllNotices();
    Show(_newFeatures[k], true);
    Show(newLevelPanel, true);
}

void UnlocksView::OpenDifficultySlot(int d) {
    if (Node* caption = _newGameButtons[d]) {
        SetInteractable(caption->Parent(), true);
        if (auto* t = caption->GetText()) t->SetColor(engine::Color{50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1});
    }
    Show(_lockOnLevel[d], false);
    Show(_lockOnLevelText[d], false);
    Show(_textOpenLevel[d], true);
    if (Node* icon = _imagesLevel[d]) icon->AddImage().SetSprite(_openSprite[d]);
    Show(_expForGame[d], true);
}

// Hides the rows before showing one, so the last call of a pass wins: with opened[0] and opened[1]
// both set, row 1 is replaced by row 2. An index outside the list leaves them all hidden.
void UnlocksView::ProfileRow(int r) {
    for (auto* row : _unlockedFunctionProfile)
        if (row && row->ActiveSelf()) row->SetActive(false);
    if (r >= 0 && r < static_cast<int>(_unlockedFunctionProfile.size())) Show(_unlockedFunctionProfile[r], true);
}

void UnlocksView::EnableTournaments() {
    SetInteractable(_tournamentsButton, true);
    Show(_lockTournaments, false);
    Show(_openTournaments, true);
    Show(_lockTournamentsText, false);
    Show(_openTournamentsText, true);
}

// The steps run in ascending order because later ones override the notices and profile row of
// earlier ones. Without isAddExp the slots still open, but no notice appears.
void UnlocksView::Apply(const ExpManager::Unlocks& pass) {
    const bool notices = pass.isAddExp;
    Show(newLevelPanel, false);
    if (notices && pass.level == 1) {
        Show(newLevelPanel, true);
        CloseAllNotices();
        for (auto* n : _unlockOnLevelOne) Show(n, true);
        Show(_newFeatures[1], true);
    }
    if (pass.opened[0]) {
        OpenDifficultySlot(0);
        if (notices) Notify(0);
        ProfileRow(1);
    }
    if (pass.opened[1]) {
        ProfileRow(2);
        if (notices) {
            CloseAllNotices();
            EnableTournaments();
            Show(_newFeatures[1], true);
            Show(newLevelPanel, true);
        }
    }
    if (pass.opened[2]) {
        OpenDifficultySlot(1);
        if (notices) Notify(2);
        ProfileRow(3);
    }
    if (pass.opened[3]) {
        if (notices) Notify(3);
        Show(_themeButton, true);
        ProfileRow(4);
    }
    // Drops the notices raised above before the fifth unlock adds its own. With all five flags,
    // allDue and notices set, only _newFeatures[4] stays up, and the profile keeps row 4 from the
    // step before.
    if (pass.allDue) CloseAllNotices();
    if (pass.opened[4]) {
        OpenDifficultySlot(2);
        if (notices) {
            Show(_newFeatures[4], true);
            Show(newLevelPanel, true);
        }
        Show(_newFunctions, false);
    }
}
