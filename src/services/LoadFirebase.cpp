#include "services/LoadFirebase.h"

#include "platform/StateRegistry.h"

namespace {
// A new run signs in again; a wiped store took the identity with it.
const engine::RegisterReset kIdentity{"LoadFirebase identity", [] {
    LoadFirebase::AuthCode.clear();
    LoadFirebase::UserId.clear();
}};
}  // namespace
