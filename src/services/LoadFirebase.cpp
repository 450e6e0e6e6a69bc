#include "services/LoadFirebase.h"

#include "platform/StateRegistry.h"

namespace {
// The identity is the run's: a new run signs in again.
const engine::RegisterReset kIdentity{"LoadFirebase identity", [] {
    LoadFirebase::AuthCode.clear();
    LoadFirebase::UserId.clear();
}, engine::StateKind::Run};
}  // namespace
