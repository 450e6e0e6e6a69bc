/*
 * Runs the update check as two sequences. The first waits for the store's answer, logs it and, if
 * an immediate update is both available and allowed, starts the second, which asks the player
 * through the prompt and then hands over to the store. Store callbacks write into shared records
 * that the sequences poll, so a callback arriving after its sequence has stopped still has valid
 * memory to write to. The prompt is shared with its other holders, who can follow its busy flag
 * and its visibility.
 */
#include "services/CheckingVersion.h"

#include "platform/Log.h"
#include "platform/Node.h"
#include "ui/KeyboardFocus.h"
#include "ui/ScreenKit.h"

using engine::Log;
using engine::Node;

namespace {
std::string Flag(bool b) { return b ? "True" : "False"; }
}  // namespace

// The panel is a raw pointer that dangles once its node is destroyed, so the lifetime token must
// be tested first.
bool UpdatePrompt::Showing() const { return !alive.expired() && panel->ActiveInHierarchy(); }

CheckingVersion::CheckingVersion(std::shared_ptr<UpdatePrompt> prompt) : prompt_(std::move(prompt)) {}

void CheckingVersion::RequestUpdateInfo() {
    appUpdateManager = &engine::AppUpdateService::Current();
    // Each call gets a fresh record: a late answer to an earlier request lands in its own record
    // and cannot finish the new one.
    request_ = std::make_shared<Request>();
    appUpdateManager->RequestInfo([request = request_](bool ok, engine::AppUpdateInfo info) {
        request->ok = ok;
        request->info = std::move(info);
        // Set last, because the waiting sequence reads ok and info as soon as it sees this flag.
        request->finished = true;
    });
}

engine::Sequence CheckingVersion::CheckForUpdate(engine::Behaviour* mono) {
    // The caller may have asked earlier to save time; a request already made is reused, finished
    // or not.
    if (!request_) RequestUpdateInfo();
    // Conditions capture plain pointers to what outlives the wait: GCC 12 destroys a by-value
    // capture of a co_await operand twice.
    std::shared_ptr<Request> held = request_;
    // held keeps the record alive behind this pointer, even if RequestUpdateInfo replaces request_
    // during the wait.
    Request* r = held.get();
    co_await engine::WaitUntil{[r] { return r->finished; }};
    requestOk = r->ok;
    appUpdateInfoResult = r->info;
    Log::Info("Update info request is successful: " + Flag(requestOk));
    Log::Info("Update info request is completed: " + Flag(r->finished));
    if (!requestOk) co_return;

    appUpdateOptions = {engine::AppUpdateType::Immediate, false};
    const auto& info = appUpdateInfoResult;
    Log::Info("Available version code: " + std::to_string(info.availableVersionCode));
    Log::Info("Update priority: " + std::to_string(info.updatePriority));
    Log::Info("Install status: " + info.installStatus);
    Log::Info(std::string("Update availability: ") + engine::NameOf(info.availability));
    Log::Info("Immediate update allowed: " + Flag(info.immediateAllowed));
    Log::Info(std::string("Update type: ") + engine::NameOf(appUpdateOptions.type));
    Log::Info("Asset pack deletion allowed: " + Flag(appUpdateOptions.allowAssetPackDeletion));
    if (info.availability != engine::UpdateAvailability::Available) co_return;
    // Starting a type the store does not allow can only fail there; it is not started at all.
    if (!info.immediateAllowed) {
        Log::Info("Immediate update is not allowed; it is not started");
        co_return;
    }
    // The update runs as a sequence of its own on mono and is not awaited, so this check ends
    // while the player may still be deciding. Without mono nothing is offered.
    if (mono) mono->StartSequence(StartImmediateUpdate());
}

engine::Sequence CheckingVersion::StartImmediateUpdate() {
    Log::Info("Start Update");
    // Cleared on every way out of this sequence, its stop with the loading screen included.
    struct Busy {
        // The guard holds its own share of the prompt, so the flag still exists when the
        // destructor clears it.
        std::shared_ptr<UpdatePrompt> p;
        explicit Busy(std::shared_ptr<UpdatePrompt> prompt) : p(std::move(prompt)) { if (p) p->busy = true; }
        ~Busy() { if (p) p->busy = false; }
    } busy(prompt_);
    // Without a prompt or a panel there is nobody to ask, and the update starts straight away.
    if (prompt_ && prompt_->panel) {
        // An answer left from an earlier offer would end the wait below at once.
        prompt_->answer.reset();
        if (auto* t = prompt_->versionText ? prompt_->versionText->GetText() : nullptr) {
            std::string name = appUpdateInfoResult.versionName;
            std::string text = kit::T("Update available text");
            auto at = text.find("{0}");
            // With no version name and code 120, "{0}" becomes "120"; a translation without "{0}"
            // is shown unchanged.
            if (at != std::string::npos) text.replace(at, 3, name.empty() ? std::to_string(appUpdateInfoResult.availableVersionCode) : name);
            t->SetText(text);
        }
        prompt_->panel->SetActive(true);
        UpdatePrompt* p = prompt_.get();
        co_await engine::WaitUntil{[p] { return p->answer.has_value(); }};
        // The Later button has already hidden the panel, so declining only has to leave.
        if (!*prompt_->answer) co_return;
        prompt_->panel->SetActive(false);
    }
    // The flag is shared with the callback, which may outlive this sequence. The callback's result
    // is ignored: success and failure both end the wait.
    auto done = std::make_shared<bool>(false);
    appUpdateManager->StartUpdate(appUpdateInfoResult, appUpdateOptions, [done](bool) { *done = true; });
    bool* finished = done.get();
    co_await engine::WaitUntil{[finished] { return *finished; }};
}

std::shared_ptr<UpdatePrompt> BuildUpdatePrompt(Node* parent) {
    using engine::Align;
    using engine::Anchors;
    auto prompt = std::make_shared<UpdatePrompt>();
    Node* card = nullptr;
    prompt->panel = kit::Anchor(kit::ModalCard(parent, "UpdatePanel", {}, &card), Anchors::Fill());
    // Taken from the panel itself, so it expires with the node and Showing can tell.
    prompt->alive = prompt->panel->Lifetime();
    kit::Anchor(card, Anchors::Centered({900, 850}));
    Node* lines = kit::Anchor(kit::Column(card, "Content", {}, {.padding = {0, 60, 0, 0}, .across = engine::Place::Center}),
                              Anchors::Fill());
    Node* disc = kit::Box(lines, "Disc", {0, 0, 160, 160}, kit::Role::CardAlt, 80);
    kit::Anchor(kit::Icon(disc, "Icon", {}, "icon:play", kit::Role::Accent), Anchors::Centered({90, 90}))->SetRotation(90);
    kit::Group(lines, "Gap", {0, 0, 0, 30});
    kit::KeyLabel(lines, "Title", {0, 0, 800, 80}, "Update available", 56, kit::Role::Text, Align::Center, true);
    kit::Group(lines, "Gap1", {0, 0, 0, 10});
    prompt->versionText = kit::Label(lines, "Text", {0, 0, 760, 150}, "", 40, kit::Role::Subtle, Align::Top);
    prompt->versionText->GetText()->SetWrap(true);
    kit::Group(lines, "Gap2", {0, 0, 0, 30});
    // The buttons do not keep the prompt alive: once its holders have let go, the lock fails and a
    // tap does nothing.
    std::weak_ptr<UpdatePrompt> weak = prompt;
    auto answer = [weak](bool update) {
        if (auto p = weak.lock()) {
            p->answer = update;
            // Later hides the panel here, while after "Update now" the waiting sequence hides it
            // before starting the update.
            if (!update) p->panel->SetActive(false);
        }
    };
    Node* update = kit::TextButton(lines, "Update", {0, 0, 760, 116}, "Update now", kit::Role::Accent,
                                   kit::Role::OnAccent, [answer] { answer(true); });
    kit::Group(lines, "Gap3", {0, 0, 0, 24});
    Node* later = kit::TextButton(lines, "Later", {0, 0, 760, 100}, "Later", kit::Role::Secondary, kit::Role::Text,
                                  [answer] { answer(false); }, 42);
    kit::MainButton(update);
    kit::BackButtons(prompt->panel, {later});
    prompt->panel->SetActive(false);
    return prompt;
}
