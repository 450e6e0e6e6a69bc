#pragma once

#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Node.h"
#include "platform/StateRegistry.h"
#include "progression/OpenStickers.h"
#include "progression/Sticker.h"

class Pack;

// The sticker collections: nine packs of nine stickers, the owned ones saved under "sticker".
// A reward opens the give-reward panel, where the player draws a sticker, may draw again up to
// three times, and takes the last one drawn.
class Packs : public engine::Behaviour {
public:
    static inline Packs* instance = nullptr;
    static inline OpenStickers allStickers;
    static constexpr const char* kKey = "sticker";
    // Where a stored record that could not be read whole is kept.
    static constexpr const char* kBackupKey = "sticker_corrupt";
    // Rewards opened and not taken yet: a game closed in the middle of a draw still owes them.
    static constexpr const char* kPendingKey = "stickerRewards";
    static constexpr int kStickersPerPack = 9;
    // The first draws tried before a draw gives up on the chances and picks by them directly.
    static constexpr int kMaxDrawTries = 10000;

    // The one-time tip of the collections tab is still due ("True"/"False", true when absent).
    static bool needLearnSticker();
    static void SetneedLearnSticker(bool v);

    int _countOfCollections = 9;
    int _maxgivedReward = 3;
    // Extra draws used for the current reward.
    int _givedReward = 0;
    // Pack and sticker of the last draw.
    int i = 0;
    int j = 0;
    std::vector<std::vector<Sticker>> _allStickers;
    // Per pack, its tiles once it was first opened.
    std::vector<std::vector<engine::Node*>> _tiles;

    std::vector<Pack*> _packs;
    std::vector<engine::Node*> _parentPacks;
    // Builds one sticker tile under a parent: a "Picture" and a "Name".
    engine::Template _tileTemplate;
    engine::Node* _giveRewardPanel = nullptr;
    engine::Node* _stickerScreen = nullptr;
    engine::Node* StickerPanel = nullptr;
    engine::Node* _givedSticker = nullptr;
    engine::Node* _nameSticker = nullptr;
    engine::Node* _haveAStickerText = nullptr;
    engine::Node* _new = nullptr;
    engine::Node* _CountInPackText = nullptr;
    engine::Node* TryAgainButton = nullptr;
    // How many draws again are left, beside the retry.
    engine::Node* _drawsLeftText = nullptr;
    // The opened pack's view: its name, owned count and share.
    engine::Node* _collectionView = nullptr;
    engine::Node* _collectionName = nullptr;
    engine::Node* _collectionCount = nullptr;
    engine::Node* _collectionBar = nullptr;
    // Stickers owned of all, on the collections screen.
    engine::Node* _totalText = nullptr;

    // Opens the give-reward panel: the daily tasks' gift and the tournament prizes lead here.
    void ShowGiveReward();
    // Draws a sticker and shows it.
    void RandomSticker();
    // Takes the drawn sticker.
    void GotSticker();
    // Draws again.
    void StartVideo();

    // Shows the tiles of pack p (from 0), built by its Pack before.
    void ShowPack(int p);
    void ClosePack();
    void BuildTiles(int p);
    bool Owned(int p, int k) const;
    int OwnedCount() const;
    int TotalCount() const;
    // The pack's name in the selected language; "???" while it holds no sticker.
    std::string PackName(int p) const;
    // A sticker's name as the player reads it.
    static std::string StickerName(const Sticker& s);

    void Load();
    void Save();

    ~Packs() override;
    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    void ShowDrawn();
    void UpdatePackView();
    // Counts each pack's stickers into its view and refreshes every view and tile.
    void Refresh();
    void ShowTile(int p, int k);
    int StickersIn(int p) const;
    int Pending() const;
    void SetPending(int n);
    bool loaded_ = false;
    int shownPack_ = -1;
    int localeListener_ = 0;
    engine::ScopedReset afterWipe_;
};
