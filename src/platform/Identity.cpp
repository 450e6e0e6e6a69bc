/*
 * Answers each sign-in by posting the caller's callback to the main-thread queue, so it never runs
 * inside SignIn itself, and falls back to a provider that knows nobody while the current one is
 * null.
 */
#include "platform/Identity.h"

#include "platform/MainThread.h"
#include "platform/StateRegistry.h"

namespace engine {

namespace {
// A new run signs in again; a wiped store took the identity with it.
const RegisterReset kSignedIn{"Signed-in identity", [] {
    SignedInPlayer::AuthCode.clear();
    SignedInPlayer::UserId.clear();
}};

NoIdentityProvider g_unwired;
IdentityProvider* g_current = nullptr;

void Answer(IdentityProvider::Done done, PlayerIdentity id) {
    MainThread::Post([done = std::move(done), id = std::move(id)]() mutable {
        if (done) done(std::move(id));
    });
}
}  // namespace

IdentityProvider& IdentityProvider::Current() { return g_current ? *g_current : g_unwired; }
void IdentityProvider::SetCurrent(IdentityProvider* p) { g_current = p; }

void NoIdentityProvider::SignIn(bool, Done done) {
    Answer(std::move(done), {false, {}, {}, "no game-services sign-in in this run"});
}

void FakeIdentityProvider::SignIn(bool mayPrompt, Done done) {
    ++signIns;
    lastMayPrompt = mayPrompt;
    // Set stores the new identity, so later sign-ins succeed without a prompt; created "p1" gives
    // the code "code-p1".
    if (!identity_.ok && mayPrompt && !created.empty()) Set(created, "code-" + created);
    // A copy, so the error text below never lands in identity_.
    PlayerIdentity id = identity_;
    if (!id.ok) id.error = "no identity";
    Answer(std::move(done), std::move(id));
}

}  // namespace engine
