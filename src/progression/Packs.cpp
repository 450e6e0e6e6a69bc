/*
 * Keeps which stickers the player owns, draws new ones for rewards and fills the collection views.
 * Load fills the static owned list from the key-value store, and Refresh carries it into the pack
 * views and tiles. A reward runs from ShowGiveReward through RandomSticker, which leaves its
 * result in i and j, to GotSticker, which takes whatever those two hold; StartVideo leads back for
 * another draw. The count of owed rewards rises when the panel opens and falls when a sticker is
 * taken, so an interrupted reward can be offered again.
 */
#include "progression/Packs.h"

#include <algorithm>
#include <optional>

#include "platform/Calendar.h"
#include "platform/Json.h"
#include "platform/KeyValueStore.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "progression/OpenPack.h"
#include "progression/Pack.h"
#include "progression/StickerScript.h"
#include "progression/StoredValues.h"
#include "ui/Panels.h"
#include "ui/ScreenKit.h"

using engine::KeyValueStore;
using engine::Node;

namespace {
const engine::RegisterReset kOwned{"Packs stickers", [] { Packs::allStickers = {}; }};

// The views are optional: a null node is skipped, so callers pass their fields unchecked.
void Show(Node* n, bool on) {
    if (n) n->SetActive(on);
}

void SetText(Node* n, const std::string& s) {
    if (n && n->GetText()) n->GetText()->SetText(s);
}

std::string Count(int owned, int of) { return "(" + std::to_string(owned) + "/" + std::to_string(of) + ")"; }

}  // namespace

bool Packs::needLearnSticker() {
    bool v = true;
    return stored::ReadFlag("needLearnSticker", v) ? v : true;
}

void Packs::SetneedLearnSticker(bool v) { KeyValueStore::Current().SetString("needLearnSticker", v ? "True" : "False"); }

Packs::~Packs() {
    // The listener captures this object, so it must not outlive it. The instance pointer is
    // cleared only if no newer Packs has replaced it.
    engine::Localization::Current().RemoveListener(localeListener_);
    if (instance == this) instance = nullptr;
}

void Packs::Awake() {
    instance = this;
    afterWipe_ = engine::ScopedReset("Packs views", [this] {
        _givedReward = 0;
        Show(TryAgainButton, true);
        Load();
        Refresh();
    });
    // Pack and sticker names are written by code, so a change of language needs them written
    // again.
    localeListener_ = engine::Localization::Current().OnLocaleChanged([this] { Refresh(); });
}

void Packs::Start() {
    Load();
    _allStickers.clear();
    for (int p = 1; p <= _countOfCollections; ++p) _allStickers.push_back(LoadStickers(p));
    // One empty tile list per pack. BuildTiles checks p against _allStickers and then indexes
    // _tiles with it, so the two must keep the same length.
    _tiles.assign(_allStickers.size(), {});
    Refresh();
    // A reward whose draw was cut short by the game closing is offered again.
    if (Pending() > 0)
        Invoke(0.5f, [this] {
            // The player may have opened a reward during the delay, so nothing opens over it.
            // ShowGiveReward is not used here because it would count the same reward twice.
            if (_giveRewardPanel && !_giveRewardPanel->ActiveInHierarchy() &&
                !(_stickerScreen && _stickerScreen->ActiveInHierarchy()))
                kit::OpenPanel(_giveRewardPanel);
        });
}

void Packs::OnApplicationPause(bool paused) {
    if (paused) {
        Save();
        return;
    }
    Load();
    Refresh();
}

void Packs::OnApplicationQuit() { Save(); }

void Packs::Load() {
    loaded_ = true;
    const std::size_t need = static_cast<std::size_t>(_countOfCollections) * kStickersPerPack;
    // The list is static and may still hold entries; without this the loop below would append to
    // them.
    allStickers = {};
    auto& store = KeyValueStore::Current();
    if (store.HasKey(kKey)) {
        std::string text = store.GetString(kKey, "");
        std::string why, problem;
        std::optional<engine::Json> doc = engine::ParseJson(text, &why);
        const engine::Json* list = doc && doc->IsObject() ? doc->Find("stickers") : nullptr;
        if (!doc) {
            problem = "is not JSON (" + why + ")";
        } else if (!list || !list->IsArray()) {
            problem = "has no array \"stickers\"";
        } else {
            for (const engine::Json& item : list->Items()) {
                // A number counts as owned when it is not 0; anything else that is not true or
                // false is not owned.
                if (!item.IsBool()) problem = "has entries that are not true or false";
                // For example [true, 1, "x"] reads as owned, owned, not owned, and the last two
                // entries also cause the whole text to be backed up.
                allStickers.stickers.push_back(item.IsBool() ? item.AsBool() : item.IsNumber() && item.AsDouble() != 0);
            }
        }
        if (!problem.empty()) {
            // The text stays where a later version, or a person, can still read it.
            engine::Log::Error(std::string("Packs: stored \"") + kKey + "\" " + problem + "; kept under \"" + kBackupKey +
                               "\", owned stickers read where they could be");
            // The copy has to be made now, because the next Save replaces the text under kKey with
            // the list as it was read.
            store.SetString(kBackupKey, text);
        } else if (allStickers.stickers.size() < need) {
            engine::Log::Error(std::string("Packs: stored \"") + kKey + "\" holds " +
                               std::to_string(allStickers.stickers.size()) + " entries of " + std::to_string(need) +
                               "; the missing ones are not owned");
        }
    }
    // Covers a missing key too: nine packs of nine give 81 entries, all false. A longer list is
    // not cut, so its extra entries are saved back.
    if (allStickers.stickers.size() < need) allStickers.stickers.resize(need, false);
}

void Packs::Save() {
    // Before the first Load the list says nothing about the player, and a pause or quit that early
    // would overwrite the stored stickers.
    if (!loaded_) return;
    KeyValueStore::Current().SetString(kKey, engine::EncodeRecord(allStickers));
}

int Packs::StickersIn(int p) const {
    if (p < 0 || p >= static_cast<int>(_allStickers.size())) return 0;
    // The smaller of the pack's own maximum and the stickers loaded for it: a maximum of 9 with 7
    // loaded gives 7. Draws and tile building stay below this, which keeps their indexes into
    // _allStickers valid.
    int max = p < static_cast<int>(_packs.size()) && _packs[p] ? _packs[p]->_stickerMaxCount : kStickersPerPack;
    return std::min<int>(max, static_cast<int>(_allStickers[p].size()));
}

bool Packs::Owned(int p, int k) const {
    // Sticker 4 of pack 2 is entry 22. A negative p or k gives a meaningless index here, but the
    // checks below reject it before use. Without the limit on k, sticker 9 of one pack would read
    // the first of the next.
    std::size_t at = static_cast<std::size_t>(p) * kStickersPerPack + k;
    return p >= 0 && k >= 0 && k < kStickersPerPack && at < allStickers.stickers.size() && allStickers.stickers[at];
}

int Packs::OwnedCount() const {
    int n = 0;
    for (int p = 0; p < _countOfCollections; ++p)
        for (int k = 0; k < kStickersPerPack; ++k) n += Owned(p, k);
    return n;
}

int Packs::TotalCount() const { return _countOfCollections * kStickersPerPack; }

std::string Packs::PackName(int p) const {
    if (p < 0 || p >= static_cast<int>(_packs.size()) || !_packs[p]) return {};
    // The node's name is the key into the translation table, so renaming a pack's node changes the
    // name looked up.
    return engine::Localization::Current().Get(engine::Localization::kCollections, _packs[p]->node()->Name());
}

std::string Packs::StickerName(const Sticker& s) {
    // Names shown as they are, in the player's language where the table has them.
    auto& texts = engine::Localization::Current();
    return texts.Has(engine::Localization::kCollections, s.name) ? texts.Get(engine::Localization::kCollections, s.name)
                                                                  : s.name;
}

// Clamped at 0 on reading and on writing, so taking a sticker when no reward is owed cannot leave
// a negative count.
int Packs::Pending() const { return std::max(0, KeyValueStore::Current().GetInt(kPendingKey, 0)); }
void Packs::SetPending(int n) { KeyValueStore::Current().SetInt(kPendingKey, std::max(0, n)); }

void Packs::Refresh() {
    for (int p = 0; p < static_cast<int>(_packs.size()); ++p) {
        Pack* pack = _packs[p];
        if (!pack) continue;
        int owned = 0;
        for (int k = 0; k < kStickersPerPack; ++k) owned += Owned(p, k);
        // Recounted from the owned flags before the views update, since UpdatePackView and
        // ShowDrawn read this count and not the flags.
        pack->_stickerCount = owned;
        pack->UpdateUI();
        if (p < static_cast<int>(_tiles.size()))
            for (int k = 0; k < static_cast<int>(_tiles[p].size()); ++k) ShowTile(p, k);
    }
    SetText(_totalText, std::to_string(OwnedCount()) + "/" + std::to_string(TotalCount()));
    // A hidden view is left alone; ShowPack fills it before opening it.
    if (_collectionView && _collectionView->ActiveSelf()) UpdatePackView();
}

void Packs::ShowGiveReward() {
    // Raised before the panel opens, so closing the game at the panel still leaves the reward
    // owed.
    SetPending(Pending() + 1);
    if (kit::HasPanelHost()) kit::OpenPanel(_giveRewardPanel);
    else Show(_giveRewardPanel, true);
    kit::Pop(_giveRewardPanel);
}

void Packs::RandomSticker() {
    const int packs = std::min<int>(_countOfCollections, static_cast<int>(_allStickers.size()));
    std::vector<int> weights;
    for (int p = 0; p < packs; ++p) weights.push_back(StickersIn(p));
    if (packs <= 0 || std::all_of(weights.begin(), weights.end(), [](int n) { return n == 0; })) {
        engine::Log::Error("Packs: no sticker to draw");
        return;
    }
    // The first draw of a reward is seeded by the second of the clock; a draw again takes the
    // game's generator, so it can give another sticker within the same second.
    std::optional<engine::Random> seeded;
    if (_givedReward == 0) seeded.emplace(static_cast<std::uint64_t>(engine::Calendar::Current().Now().second));
    engine::Random& rng = seeded ? *seeded : engine::Random::Current();

    int b = 0, a = 0;
    bool accepted = false;
    for (int tries = 0; tries < kMaxDrawTries && !accepted; ++tries) {
        // Packs are equally likely whatever their size, then stickers within the pack, so a
        // sticker's odds depend on its pack's size as well as its chance.
        b = rng.Range(0, packs);
        a = rng.Range(0, StickersIn(b));
        int c = rng.Range(0, 101);
        // An empty pack has no entry to read on the next line, so the try is spent and another
        // pack is drawn.
        if (StickersIn(b) == 0) continue;
        // c runs from 0 to 100, so a chance of 0.25 accepts 0 to 24, which is 25 values of 101. A
        // chance of 0 is never accepted.
        accepted = static_cast<float>(_allStickers[b][a].chanse * 100.0f) > static_cast<float>(c);
    }
    if (!accepted) {
        // Chances too small to be met (every one 0, say): pick by the chances themselves, and
        // evenly when none is above 0.
        std::vector<std::pair<int, int>> all;
        std::vector<float> chance;
        float sum = 0;
        for (int p = 0; p < packs; ++p)
            for (int k = 0; k < StickersIn(p); ++k) {
                all.emplace_back(p, k);
                // A negative chance counts as 0, or it would distort the sum and the walk below.
                float w = std::max(0.0f, _allStickers[p][k].chanse);
                chance.push_back(w);
                sum += w;
            }
        int pick = 0;
        if (sum > 0) {
            // Walks along the chances until the rest falls inside one. With 0.2, 0.5, 0.3 and a
            // start of 0.6, the first leaves 0.4, which is below 0.5, so the second is picked. The
            // size check stops at the last sticker if rounding leaves a remainder.
            float at = rng.Value() * sum;
            while (pick + 1 < static_cast<int>(all.size()) && at >= chance[pick]) at -= chance[pick++];
        } else {
            pick = rng.Range(0, static_cast<int>(all.size()));
        }
        engine::Log::Error("Packs: no sticker accepted in " + std::to_string(kMaxDrawTries) + " tries; picked by chance");
        b = all[pick].first;
        a = all[pick].second;
    }
    // A further draw overwrites these, so only the last sticker drawn can be taken.
    i = b;
    j = a;
    ShowDrawn();
}

void Packs::ShowDrawn() {
    const Sticker& s = _allStickers[i][j];
    if (kit::HasPanelHost()) kit::OpenPanel(_stickerScreen);
    else Show(_stickerScreen, true);
    Show(StickerPanel, true);
    kit::Pop(StickerPanel);
    if (_givedSticker && _givedSticker->GetImage()) _givedSticker->GetImage()->SetSprite(s.sprite);
    // Quotes as the language writes them.
    SetText(_nameSticker, kit::Format(kit::T("Quoted name"), {StickerName(s)}));
    bool owned = Owned(i, j);
    Show(_haveAStickerText, owned);
    Show(_new, !owned);
    Show(_CountInPackText, !owned);
    if (!owned) {
        int count = i < static_cast<int>(_packs.size()) && _packs[i] ? _packs[i]->_stickerCount : 0;
        int max = i < static_cast<int>(_packs.size()) && _packs[i] ? _packs[i]->_stickerMaxCount : kStickersPerPack;
        // Previews the count as if the sticker were taken: with 4 of 9 owned it shows (5/9). The
        // real count rises in GotSticker.
        SetText(_CountInPackText, PackName(i) + " " + Count(count + 1, max));
    }
    SetText(_drawsLeftText, std::to_string(std::max(0, _maxgivedReward - _givedReward)));
}

void Packs::GotSticker() {
    // A sticker already owned changes nothing here, but the reward below is still used up.
    if (!Owned(i, j) && i < static_cast<int>(_packs.size()) && _packs[i]) {
        std::size_t at = static_cast<std::size_t>(i) * kStickersPerPack + j;
        if (at < allStickers.stickers.size()) {
            allStickers.stickers[at] = true;
            // Refresh is not run here, so the pack's count is raised by hand to match the flag.
            ++_packs[i]->_stickerCount;
            // Kept at once: the sticker must survive the game being killed now.
            Save();
            if (i < static_cast<int>(_tiles.size()) && j < static_cast<int>(_tiles[i].size())) ShowTile(i, j);
            _packs[i]->UpdateUI();
            SetText(_totalText, std::to_string(OwnedCount()) + "/" + std::to_string(TotalCount()));
        }
    }
    // Struck off only after the sticker is saved: a kill in between leaves the reward owed, where
    // the other order could lose both.
    SetPending(Pending() - 1);
    if (kit::HasPanelHost()) {
        kit::ClosePanel(_stickerScreen);
        if (!kit::IsMenuShowing()) kit::ShowMenu();
    } else {
        Show(_stickerScreen, false);
    }
    kit::OpenTab(1);
    // Gives the next reward its full set of retries and makes its first draw the seeded one again.
    _givedReward = 0;
    Show(TryAgainButton, true);
}

void Packs::StartVideo() {
    ++_givedReward;
    // With a maximum of 3, the third call hides the button but still leads to a draw, so one
    // reward allows four draws in all. The owed count stays as it is, since this is the same
    // reward.
    if (_givedReward >= _maxgivedReward) Show(TryAgainButton, false);
    if (kit::HasPanelHost()) kit::OpenPanel(_giveRewardPanel);
    else Show(_giveRewardPanel, true);
    Show(_stickerScreen, false);
}

void Packs::BuildTiles(int p) {
    if (p < 0 || p >= static_cast<int>(_allStickers.size()) || p >= static_cast<int>(_parentPacks.size()) ||
        !_tileTemplate || !_tiles[p].empty())
        return;
    for (int k = 0; k < StickersIn(p); ++k) {
        Node* tile = _tileTemplate(_parentPacks[p]);
        tile->SetName("Sticker" + std::to_string(k + 1));
        tile->AddBehaviour<StickerScript>()->type = _allStickers[p][k];
        // Added before ShowTile, which finds the tile through _tiles. A filled list also makes
        // later calls return early, so tiles are built once.
        _tiles[p].push_back(tile);
        ShowTile(p, k);
    }
}

// Does no range checks: p and k must name a tile already built.
void Packs::ShowTile(int p, int k) {
    Node* tile = _tiles[p][k];
    const Sticker& s = _allStickers[p][k];
    bool owned = Owned(p, k);
    if (Node* picture = tile->Find("Picture"); picture && picture->GetImage())
        picture->GetImage()->SetSprite(owned ? s.sprite : s.lockSprite);
    SetText(tile->Find("Name"), owned ? StickerName(s) : "???");
}

void Packs::UpdatePackView() {
    int p = shownPack_;
    if (p < 0 || p >= static_cast<int>(_packs.size()) || !_packs[p]) return;
    // The packs share one view, so the other packs' tiles are hidden.
    for (int q = 0; q < static_cast<int>(_parentPacks.size()); ++q) Show(_parentPacks[q], q == p);
    SetText(_collectionName, PackName(p));
    SetText(_collectionCount, Count(_packs[p]->_stickerCount, _packs[p]->_stickerMaxCount));
    if (_collectionBar && _collectionBar->GetImage())
        _collectionBar->GetImage()->SetFillAmount(static_cast<float>(_packs[p]->_stickerCount) /
                                                  std::max(1, _packs[p]->_stickerMaxCount));
}

void Packs::ShowPack(int p) {
    if (p < 0 || p >= static_cast<int>(_packs.size()) || !_packs[p]) return;
    shownPack_ = p;
    UpdatePackView();
    // A view already open has just been refilled, and returning here keeps its opening animation
    // from playing again.
    if (!_collectionView || _collectionView->ActiveSelf()) return;
    if (kit::HasPanelHost()) kit::OpenPanel(_collectionView);
    else Show(_collectionView, true);
    ::OpenPack::OpensPack(_collectionView->AddAnimator());
    kit::Pop(_collectionView);
}

void Packs::ClosePack() {
    // With no pack selected, a Refresh during the closing animation leaves the view's contents as
    // they are.
    shownPack_ = -1;
    if (!_collectionView) return;
    ::OpenPack::ClosePack(_collectionView->AddAnimator());
    if (kit::HasPanelHost()) kit::ClosePanel(_collectionView);
    else Show(_collectionView, false);
}
