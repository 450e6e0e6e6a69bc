#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class UpdateAvailability { Unknown, NotAvailable, Available, InProgress };
enum class AppUpdateType { Flexible, Immediate };

// What the store says about the newest version.
struct AppUpdateInfo {
    int availableVersionCode = 0;
    int updatePriority = 0;
    std::string installStatus = "Unknown";
    UpdateAvailability availability = UpdateAvailability::Unknown;
    bool immediateAllowed = false;
    bool flexibleAllowed = false;
    std::string versionName;  // "0.2.0", for the player
    std::string pageUrl;      // where the update is offered
};

struct AppUpdateOptions {
    AppUpdateType type = AppUpdateType::Immediate;
    bool allowAssetPackDeletion = false;
};

const char* NameOf(UpdateAvailability a);
const char* NameOf(AppUpdateType t);

// The store's in-app update service. Answers arrive on the main thread.
class AppUpdateService {
public:
    virtual ~AppUpdateService() = default;
    virtual void RequestInfo(std::function<void(bool ok, AppUpdateInfo info)> done) = 0;
    virtual void StartUpdate(const AppUpdateInfo& info, const AppUpdateOptions& options,
                             std::function<void(bool ok)> done) = 0;

    // The service game code uses: one whose requests fail (there is no store) until the app or
    // a test sets another.
    static AppUpdateService& Current();
    static void SetCurrent(AppUpdateService* s);
};

// The test double: answers with what the test set, through the main-thread queue, and remembers
// the updates it was asked to start.
class FakeAppUpdateService : public AppUpdateService {
public:
    void RequestInfo(std::function<void(bool ok, AppUpdateInfo info)> done) override;
    void StartUpdate(const AppUpdateInfo& info, const AppUpdateOptions& options, std::function<void(bool ok)> done) override;

    bool requestSucceeds = false;
    AppUpdateInfo info;
    int requests = 0;
    std::vector<AppUpdateOptions> started;
};

}  // namespace engine
