/*
 * Runs the online start-up as a chain of callbacks that report through loaded_. load posts
 * AfterPrerequisites to the main thread; that turns analytics on, then starts the
 * remote-configuration fetch and the game-services sign-in without making one wait for the other.
 * Fetched activates the new values and tells their readers, while the sign-in keeps the identity
 * and may lead on to HostedSignedIn. The branches can finish in either order, so loaded_ may run
 * more than once. The object must be owned by a shared_ptr, since the pending callbacks keep it
 * alive through shared_from_this.
 */
#include "services/LoadFirebase.h"

#include <exception>
#include <optional>

#include "platform/Analytics.h"
#include "platform/Calendar.h"
#include "platform/Identity.h"
#include "platform/ErrorPolicy.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Node.h"
#include "platform/RemoteConfig.h"
#include "platform/RemoteConfigService.h"
#include "platform/StateRegistry.h"
#include "play/Player.h"
#include "ui/ScreenKit.h"

using engine::Log;

namespace {

// The hook is static and outlives any LoadFirebase object, so it needs a registered reset to keep
// one run's hook out of the next.
const engine::RegisterReset kHosted{"LoadFirebase hosted sign-in", [] { LoadFirebase::hostedSignIn = nullptr; },
                                    engine::StateKind::Run};
// When the last remote-configuration fetch succeeded.
std::optional<engine::DateTime> g_lastFetch;
const engine::RegisterReset kLastFetch{"LoadFirebase last fetch", [] { g_lastFetch.reset(); }, engine::StateKind::Run};

}  // namespace

void ShowStatus(engine::Node* line, const std::string& key) {
    // Several statuses may follow each other within one frame; the log keeps them all.
    Log::Info("Loading: " + key);
    if (!line) return;
    // A LocalizedText takes the key itself and keeps following the language; a plain text gets the
    // translation of this moment.
    if (auto* text = line->GetBehaviour<kit::LocalizedText>()) text->SetKey(key);
    else if (line->GetText()) line->GetText()->SetText(kit::T(key));
}

void LoadFirebase::load(engine::Node* loading, std::function<void()> loaded) {
    loaded_ = std::move(loaded);
    Log::Info("Starting online services.");
    ShowStatus(loading, "Starting online services.");
    // The desktop's hosted services need nothing installed or repaired: the check reports them
    // available, on the main thread as the services' own check would.
    auto self = shared_from_this();
    // The status line may be destroyed before the task runs, so its lifetime travels beside the
    // raw pointer. An expired lifetime, which is also what a null line gives, turns into null, and
    // ShowStatus then only logs.
    engine::MainThread::Post([self, loading = loading ? loading->Lifetime() : std::weak_ptr<void>{}, node = loading] {
        self->AfterPrerequisites(loading.expired() ? nullptr : node, "Available");
    });
}

void LoadFirebase::AfterPrerequisites(engine::Node* loading, const std::string& status) {
    // A failure of analytics is logged and goes no further, so the fetch and the sign-in still
    // start.
    try {
        engine::AnalyticsService::Current().SetCollectionEnabled(true);
        ShowStatus(loading, "Remote config init.");
        Log::Info("Start remote config init.");
    } catch (...) {
        Log::Error(engine::ExceptionMessage(std::current_exception()));
    }
    Log::Info("Start remote config init.");
    ShowStatus(loading, "Start remote config init.");
    Log::Info("Result " + status);

    auto self = shared_from_this();
    try {
        engine::RemoteConfigService::Current().Fetch([self](bool ok) { self->Fetched(ok); });
    } catch (...) {
        // A fetch that throws at once will not reach Fetched, so loaded_ runs here in its place;
        // the sign-in below still goes ahead.
        if (loaded_) loaded_();
        Log::Error("Remote Config exception " + engine::ExceptionMessage(std::current_exception()));
    }

    ShowStatus(loading, "Connecting to game services.");
    // An identity this installation has is taken; making a new one is the player's choice, left
    // to the tournaments' connect button.
    engine::IdentityProvider::Current().SignIn(false, [self](engine::PlayerIdentity id) {
        // A refused sign-in leaves AuthCode and UserId untouched, and loaded_ still runs below so
        // that the start-up can go on.
        if (!id.ok) {
            Log::Error("Authenticate is not success.");
        } else {
            AuthCode = id.authCode;
            UserId = id.playerId;
            // The hosted step may answer later; loaded_ does not wait for it.
            if (hostedSignIn) hostedSignIn(AuthCode, [self](HostedUser user) { self->HostedSignedIn(user); });
            else Log::Info("No hosted authentication on this platform: the game services' identity is kept");
        }
        if (self->loaded_) self->loaded_();
    });
}

// A failed fetch keeps the earlier fetch time and still activates. Activation comes before
// UpdateConfig so that the callbacks re-read the new values; if it throws, they are not called,
// but loaded_ is.
void LoadFirebase::Fetched(bool ok) {
    if (!ok) Log::Error("Remote config fetch failed.");
    else g_lastFetch = engine::Calendar::Current().Now();
    try {
        engine::RemoteConfigService::Current().Activate();
    } catch (...) {
        if (loaded_) loaded_();
        Log::Error(engine::ExceptionMessage(std::current_exception()));
        return;
    }
    Log::Info("Remote config last fetch: " + (g_lastFetch ? g_lastFetch->ToText() : std::string("never")));
    RemoteConfig::UpdateConfig();
    if (loaded_) loaded_();
}

// Success does not call loaded_, because the sign-in callback that led here does so itself.
void LoadFirebase::HostedSignedIn(const HostedUser& user) {
    switch (user.outcome) {
    case HostedUser::Outcome::Cancelled:
        Log::Error("Hosted sign-in was cancelled.");
        if (loaded_) loaded_();
        break;
    case HostedUser::Outcome::Failed:
        Log::Error("Hosted sign-in failed: " + user.error);
        if (loaded_) loaded_();
        break;
    case HostedUser::Outcome::Succeeded:
        Log::Info("User signed in successfully: " + user.displayName + " (" + user.userId + ")");
        // Only the placeholder name is replaced; a nickname the player already has is kept.
        if (PlayerStats::nickname() == "Guest") {
            Log::Info(user.displayName);
            PlayerStats::nickname(user.displayName);
        }
        break;
    }
}
