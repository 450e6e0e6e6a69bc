#include "app/LoadManager.h"

#include <exception>
#include <stdexcept>

#include "platform/Device.h"
#include "platform/KeyValueStore.h"
#include "platform/ErrorPolicy.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Reachability.h"
#include "platform/StateRegistry.h"
#include "progression/ExpManager.h"
#include "services/CheckingVersion.h"
#include "services/DefaultValues.h"
#include "services/LoadFirebase.h"
#include "services/Language.h"
#include "themes/Theme.h"
#include "platform/Input.h"
#include "ui/KeyboardFocus.h"
#include "ui/ScreenKit.h"

using engine::Node;

namespace {

const engine::RegisterReset kRun{"LoadManager run", [] {
    LoadManager::analytic.reset();
    LoadManager::isFirebaseLoad = false;
}, engine::StateKind::Run};

constexpr float kWaitStep = 0.5f;

}  // namespace

LoadManager::~LoadManager() {
    if (instance == this) instance = nullptr;
}

void LoadManager::Awake() { instance = this; }

void LoadManager::Start() {
    DefaultValues::SetDefault();
    ShowStatus(_loadingText, "Check internet connection.");
    if (_version && _version->GetText()) {
        std::string v = engine::DeviceInfo::Current().AppVersion();
        _version->GetText()->SetText(v);
    }
    // The check runs off the main thread; an answer that does not come in time counts as none.
    std::weak_ptr<void> alive = node()->Lifetime();
    engine::Reachability::Current().Check([this, alive](bool reachable) {
        if (!alive.expired()) Decide(reachable);
    });
    Invoke(reachabilityTimeout, [this] {
        if (!decided_) {
            engine::Log::Info("The reachability check did not answer in time; playing offline");
            Decide(false);
        }
    });
}

void LoadManager::Decide(bool reachable) {
    if (decided_) return;
    decided_ = true;
    if (!reachable) {
        DefaultValues::isOffline = true;
        ShowStatus(_loadingText, "Set localization.");
        StartSequence(Language::setLanguage());
        isFirebaseLoad = true;
    } else {
        StartOnline();
    }
    StartSequence(load());
}

void LoadManager::StartOnline() {
    try {
        ShowStatus(_loadingText, "Checking for update.");
        CheckUpdate();
        analytic = std::make_shared<LoadFirebase>();
        analytic->load(_loadingText, [] { isFirebaseLoad = true; });
        ShowStatus(_loadingText, "Set localization.");
        StartSequence(Language::setLanguage());
    } catch (...) {
        std::string message = engine::ExceptionMessage(std::current_exception());
        engine::Log::Error(message);
        if (_errorText) {
            _errorText->SetActive(true);
            if (auto* t = _errorText->GetText()) t->SetText(message);
        }
        isFirebaseLoad = true;
    }
}

void LoadManager::Update() {
    // Escape answers the panel in front (the update prompt's Later); there is nothing to quit to.
    if (engine::Input::GetKeyDown(engine::Key::Escape)) kit::GoBack();
}

void LoadManager::CheckUpdate() {
    checkingVersion_ = std::make_unique<CheckingVersion>(updatePrompt);
    checkingVersion_->RequestUpdateInfo();
    StartSequence(checkingVersion_->CheckForUpdate(this));
}

engine::Sequence LoadManager::load() {
    // Built at once, behind the loading screen, with its activation held back: the loading
    // screen was drawn in the frame that started the reachability check.
    if (homeLoader) home_ = homeLoader();
    if (!home_) throw std::runtime_error("the home scene could not be built");
    progress_ = 0.9f;

    // Services that never answer would hold the start for ever: after the time-out the game
    // starts in normal mode on the built-in values, and whatever arrives later still reaches the
    // screens through the configuration update.
    float waited = 0;
    while (!isFirebaseLoad) {
        if (waited >= servicesTimeout) {
            engine::Log::Warning("The online services did not answer within " + std::to_string(static_cast<int>(servicesTimeout)) +
                                 " s; starting on the built-in settings");
            isFirebaseLoad = true;
            break;
        }
        co_await engine::WaitSeconds{kWaitStep};
        waited += kWaitStep;
    }
    ShowStatus(_loadingText, DefaultValues::isOffline ? "Starting game in offline mode." : "Starting game in normal mode.");
    co_await engine::WaitSeconds{1};
    // An update the player is being offered takes the screen until declined or started.
    // (A plain pointer: GCC 12 destroys a by-value capture of a co_await operand twice.)
    if (UpdatePrompt* p = updatePrompt.get()) co_await engine::WaitUntil{[p] { return !p->busy; }};
    ExpManager::ConfigUpdate();

    home_->SetActive(true);
    progress_ = 1;
    if (onHomeShown) onHomeShown();
    // The home scene replaces the loading screen; the sequences started here end with it.
    Node::Destroy(node());
}

LoadManager* BuildLoadingScreen(Node& root) {
    using engine::Align;
    using engine::Anchors;
    // The player's own theme from the first frame; the theme manager starts with the home scene.
    const auto& themes = BuiltInThemes();
    int stored = engine::KeyValueStore::Current().GetInt("currentTheme", 0);
    const Theme& theme = themes[stored >= 0 && stored < static_cast<int>(themes.size()) ? stored : 0];

    Node* screen = kit::Anchor(kit::Box(&root, "LoadingScreen", {}, kit::Fixed(theme.backgroundMain)), Anchors::Fill());
    kit::Backdrop(screen, kit::Fixed(theme.backgroundMain));
    Node* middle = kit::Anchor(kit::Column(screen, "Middle", {}, {.padding = {0, 620, 0, 0}, .across = engine::Place::Center}),
                               Anchors::Fill());
    // The game's mark: a board of three by three boxes.
    Node* mark = kit::Box(middle, "Mark", {0, 0, 300, 300}, kit::Fixed(theme.accentColor), 60);
    Node* grid = kit::Anchor(kit::Group(mark, "Grid", {}), Anchors::Fill(engine::Insets::All(45)));
    auto& cells = grid->AddLayout(engine::LayoutKind::Grid);
    cells.columns = 3;
    cells.cellSize = {62, 62};
    cells.spacing = 12;
    for (int i = 0; i < 9; ++i) {
        engine::Color c = theme.lightColor;
        c.a = i % 2 == 0 ? 1.0f : 0.55f;
        kit::Box(grid, "Cell" + std::to_string(i), {0, 0, 62, 62}, kit::Fixed(c), 14);
    }
    kit::Group(middle, "Gap", {0, 0, 0, 60});
    kit::KeyLabel(middle, "Title", {0, 0, 900, 130}, "Sudoku", 104, kit::Fixed(theme.darkColor), Align::Center, true);
    kit::Group(middle, "Gap2", {0, 0, 0, 40});
    engine::Color subtle = engine::Lerp(theme.darkColor, theme.backgroundMain, 0.3f);
    Node* status = kit::KeyLabel(middle, "Status", {0, 0, 960, 70}, "Check internet connection.", 40, kit::Fixed(subtle));
    kit::Group(middle, "Gap3", {0, 0, 0, 30});
    Node* error = kit::Label(middle, "Error", {0, 0, 900, 140}, "", 36, kit::Fixed(engine::Color::Bytes(214, 69, 65)),
                             Align::Top);
    error->GetText()->SetWrap(true);
    error->SetActive(false);
    Node* version = kit::Anchor(kit::Label(screen, "Version", {}, "", 34, kit::Fixed(subtle)), Anchors::Bottom(70, 50));

    // The home scene brings its own keyboard focus; until then the update prompt needs one.
    screen->AddBehaviour<kit::KeyboardFocus>();
    auto* manager = screen->AddBehaviour<LoadManager>();
    manager->_loadingText = status;
    manager->_version = version;
    manager->_errorText = error;
    manager->updatePrompt = BuildUpdatePrompt(screen);
    return manager;
}
