/*
 * Checks which reset callbacks the state registry runs, in what order, and when they leave it. The
 * registry is reached through static calls, so its entries outlast a test unless removed by id or
 * by the end of a ScopedReset.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/StateRegistry.h"

using engine::StateKind;
using engine::StateRegistry;

TEST(StateRegistry, AWipeResetsProgressAndANewRunResetsEverything) {
    int progress = 1, run = 1;
    std::vector<std::string> order;
    int a = StateRegistry::Add("test progress", [&] { progress = 0; order.push_back("progress"); });
    int b = StateRegistry::Add("test run", [&] { run = 0; order.push_back("run"); }, StateKind::Run);

    StateRegistry::ResetProgress();
    EXPECT_EQ(progress, 0);
    EXPECT_EQ(run, 1) << "a wipe keeps what the run decided at its start";

    progress = 1;
    order.clear();
    StateRegistry::ResetAll();
    EXPECT_EQ(progress, 0);
    EXPECT_EQ(run, 0);
    EXPECT_EQ(order, (std::vector<std::string>{"progress", "run"})) << "in the order added";

    // The callbacks hold references to this test's locals, so they must go before it returns.
    StateRegistry::Remove(a);
    StateRegistry::Remove(b);
    progress = run = 1;
    StateRegistry::ResetAll();
    EXPECT_EQ(progress + run, 2);
}

TEST(StateRegistry, AScopedResetLeavesWithItsOwnerAndMayRemoveAnotherMidReset) {
    int owned = 1, later = 1;
    {
        engine::ScopedReset scoped("test owned", [&] { owned = 0; });
        auto names = StateRegistry::Names();
        EXPECT_NE(std::find(names.begin(), names.end(), "test owned"), names.end());
    }
    StateRegistry::ResetAll();
    EXPECT_EQ(owned, 1);

    // A reset that ends another component's life: the removed one is not run.
    auto victim = std::make_unique<engine::ScopedReset>();
    // Registered before the victim, because resets run in the order added: the other way round,
    // later would become 0 before the killer ran. The victim therefore starts empty and is filled
    // afterwards.
    engine::ScopedReset killer("test killer", [&] { victim.reset(); });
    *victim = engine::ScopedReset("test victim", [&] { later = 0; });
    StateRegistry::ResetAll();
    EXPECT_EQ(later, 1);
}
