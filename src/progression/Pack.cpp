/*
 * Draws one pack from its sticker counts and opens it through Packs::instance, which holds the
 * tiles and the view. Packs writes the count and then calls UpdateUI.
 */
#include "progression/Pack.h"

#include "platform/Node.h"
#include "progression/Packs.h"

void Pack::UpdateUI() {
    auto* packs = Packs::instance;
    // A pack does not know its own index, so it looks itself up; if not found, -1 gives an empty
    // name.
    int index = -1;
    if (packs)
        for (int p = 0; p < static_cast<int>(packs->_packs.size()); ++p)
            if (packs->_packs[p] == this) index = p;
    bool open = _stickerCount > 0;
    // Closed again after a wipe: the look it was built with.
    if (button && button->GetButton()) button->GetButton()->SetInteractable(open);
    if (image && image->GetImage()) image->GetImage()->SetSprite(open ? _openSprite : _closedSprite);
    if (_packNameText && _packNameText->GetText())
        _packNameText->GetText()->SetText(open && packs ? packs->PackName(index) : "???");
    if (_stickerCountText && _stickerCountText->GetText())
        _stickerCountText->GetText()->SetText("(" + std::to_string(_stickerCount) + "/" + std::to_string(_stickerMaxCount) + ")");
    // With 3 of 9 stickers the fill is a third; a maximum of 0 gives 0 instead of a division by
    // zero.
    if (_closeImage && _closeImage->GetImage())
        _closeImage->GetImage()->SetFillAmount(_stickerMaxCount > 0 ? static_cast<float>(_stickerCount) / _stickerMaxCount : 0);
}

void Pack::OpenPack(int pack) {
    auto* packs = Packs::instance;
    if (!packs) return;
    if (!packWasOpen) {
        packWasOpen = true;
        packs->BuildTiles(pack);
    }
    packs->ShowPack(pack);
}
