/*
 * Starts the online services of a run and reports through LoadManager::isFirebaseLoad, the flag
 * the loading screen polls. load() posts AfterPrerequisites, which starts the configuration fetch
 * and the sign-in without waiting for either, so Fetched and SignedIn may come in any order and
 * the first to finish raises the flag. SignedIn stores the identity before it starts the hosted
 * authentication. The callbacks hold a shared pointer to the object, so it must be owned by a
 * shared_ptr before load() is called.
 */
#include "app/LoadFirebase.h"

#include <exception>

#include "app/LoadManager.h"
#include "platform/Analytics.h"
#include "platform/Calendar.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Node.h"
#include "platform/RemoteConfigService.h"
#include "platform/StateRegistry.h"
#include "progression/PlayerStats.h"
#include "services/RemoteConfig.h"
#include "ui/ScreenKit.h"

using engine::Log;

namespace {

// The hooks go with the identity, so each new run has to set them again before load().
const engine::RegisterReset kIdentity{"LoadFirebase identity", [] {
    LoadFirebase::AuthCode.reset();
    LoadFirebase::UserId.reset();
    LoadFirebase::signIn = nullptr;
    LoadFirebase::hostedSignIn = nullptr;
}, engine::StateKind::Run};

// Rethrowing is the way to reach the exception's text; something not derived from std::exception
// still gives a loggable string.
std::string Describe(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return x.what();
    } catch (...) {
        return "unknown failure";
    }
}

void Loaded() { LoadManager::isFirebaseLoad = true; }

}  // namespace

void ShowStatus(engine::Node* line, const std::string& key) {
    // Several statuses may follow each other within one frame; the log keeps them all.
    Log::Info("Loading: " + key);
    // A null line is allowed: the status is then only logged.
    if (!line) return;
    if (auto* text = line->GetBehaviour<kit::LocalizedText>()) text->SetKey(key);
    else if (line->GetText()) line->GetText()->SetText(kit::T(key));
}

void LoadFirebase::load(engine::Node* loading) {
    Log::Info("Starting online services.");
    ShowStatus(loading, "Starting online services.");
    // The desktop's hosted services need nothing installed or repaired: the check reports them
    // available, on the main thread as the services' own check would.
    auto self = shared_from_this();
    // The node may be destroyed before the posted call runs, so its lifetime travels with the
    // pointer and an expired one turns into null.
    engine::MainThread::Post([self, loading = loading ? loading->Lifetime() : std::weak_ptr<void>{}, node = loading] {
        self->AfterPrerequisites(loading.expired() ? nullptr : node, "Available");
    });
}

void LoadFirebase::AfterPrerequisites(engine::Node* loading, const std::string& status) {
    try {
        engine::AnalyticsService::Current().SetCollectionEnabled(true);
        ShowStatus(loading, "Remote config init.");
        Log::Info("Start remote config init.");
    } catch (...) {
        // A failure of analytics is only logged; the fetch and the sign-in still start.
        Log::Error(Describe(std::current_exception()));
    }
    Log::Info("Start remote config init.");
    ShowStatus(loading, "Start remote config init.");
    Log::Info("Result " + status);

    auto self = shared_from_this();
    try {
        engine::RemoteConfigService::Current().Fetch([self](bool ok) { self->Fetched(ok); });
    } catch (...) {
        // A fetch that failed to start may never call back, so the flag is raised here.
        Loaded();
        Log::Error("Remote Config exception " + Describe(std::current_exception()));
    }

    ShowStatus(loading, "Connecting to game services.");
    auto done = [self](std::optional<Identity> identity) { self->SignedIn(std::move(identity)); };
    // Without a sign-in hook the run goes on through SignedIn with no identity.
    if (signIn) signIn(done);
    else engine::MainThread::Post([done] { done(std::nullopt); });
}

void LoadFirebase::Fetched(bool ok) {
    // A failed fetch keeps the earlier lastFetch and still goes on to activation.
    if (!ok) Log::Error("Remote config fetch failed.");
    else LoadManager::lastFetch = engine::Calendar::Current().Now();
    try {
        engine::RemoteConfigService::Current().Activate();
    } catch (...) {
        Loaded();
        Log::Error(Describe(std::current_exception()));
        return;
    }
    Log::Info("Remote config last fetch: " + (LoadManager::lastFetch ? LoadManager::lastFetch->ToText() : std::string("never")));
    // The configuration is applied before this path raises the flag.
    RemoteConfig::UpdateConfig();
    Loaded();
}

void LoadFirebase::SignedIn(std::optional<Identity> identity) {
    if (!identity) {
        Log::Error("Authenticate is not success.");
    } else {
        AuthCode = identity->authCode;
        UserId = identity->playerId;
        auto self = shared_from_this();
        auto done = [self](HostedUser user) { self->HostedSignedIn(user); };
        if (hostedSignIn) {
            hostedSignIn(*AuthCode, done);
        } else {
            HostedUser none;
            // The outcome stays at its default, Failed, so HostedSignedIn logs this text.
            none.error = "no hosted authentication on this platform";
            engine::MainThread::Post([done, none] { done(none); });
        }
    }
    // Raised with or without an identity, and without waiting for the hosted authentication.
    Loaded();
}

void LoadFirebase::HostedSignedIn(const HostedUser& user) {
    switch (user.outcome) {
    case HostedUser::Outcome::Cancelled:
        Log::Error("Hosted sign-in was cancelled.");
        Loaded();
        break;
    case HostedUser::Outcome::Failed:
        Log::Error("Hosted sign-in failed: " + user.error);
        Loaded();
        break;
    case HostedUser::Outcome::Succeeded:
        Log::Info("User signed in successfully: " + user.displayName + " (" + user.userId + ")");
        // Only the name "Guest" is replaced; any other nickname is kept.
        if (PlayerStats::nickname() == "Guest") {
            Log::Info(user.displayName);
            PlayerStats::nickname(user.displayName);
        }
        break;
    }
}
