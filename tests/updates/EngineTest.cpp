// The engine's cycle and schedule, with the server and a scripted user.
#include "support/EngineRig.h"
#include "updates/engine/UpdateState.h"

namespace qm::updates::test {
namespace {

using namespace std::chrono_literals;

class Engine : public EngineRig {};

TEST_F(Engine, TheCanCheckFlagIsFalseWhileACycleRuns) {
    publish(payload({item("2", "https://127.0.0.1:1/x", "x")}));
    engine();
    EXPECT_TRUE(engine().canCheckForUpdates());
    int changes = delegate_->canCheckChanges;
    runCycle();
    EXPECT_TRUE(engine().canCheckForUpdates());
    EXPECT_EQ(delegate_->canCheckChanges - changes, 2) << "off when it began, on when it ended";
    // A second request while one runs is ignored, not queued.
    engine().checkForUpdates();
    engine().checkForUpdates();
    main_->runUntil([&] { return engine().canCheckForUpdates(); }, 30s);
    EXPECT_EQ(delegate_->events.size(), 2u);
}

TEST_F(Engine, TheFirstAutomaticCheckWaitsUntilAfterLaunchThenComesDaily) {
    config_.automaticChecks = true;
    publish(payload({}));
    engine();
    ASSERT_EQ(main_->timerDelays.size(), 1u);
    EXPECT_EQ(main_->timerDelays[0], 10s) << "no check during launch";
    EXPECT_TRUE(delegate_->events.empty());

    main_->fireTimers();
    main_->runUntil([&] { return !delegate_->events.empty(); }, 30s);
    EXPECT_EQ(delegate_->events, std::vector<std::string>{"none"});
    EXPECT_EQ(user_->upToDate, 0);
    // Checked just now: the next look at the clock is an hour away, and finds it not yet due.
    main_->runUntil([&] { return main_->timerDelays.size() == 2; }, 5s);
    ASSERT_EQ(main_->timerDelays.size(), 2u);
    EXPECT_EQ(main_->timerDelays[1], 1h);
    main_->fireTimers();
    main_->runUntil([] { return false; }, 0s);
    EXPECT_EQ(delegate_->events.size(), 1u);
}

TEST_F(Engine, ACheckMadeYesterdayIsDueAfterTheLaunchDelay) {
    config_.automaticChecks = true;
    UpdateState state;
    state.lastCheck = std::time(nullptr) - 3 * 3600;
    ASSERT_TRUE(state.save(UpdateState::pathIn(state_)));
    engine();
    ASSERT_EQ(main_->timerDelays.size(), 1u);
    EXPECT_EQ(main_->timerDelays[0], 1h) << "21 hours to go, looked at again hourly";
}

TEST_F(Engine, ACheckTimeThatLiesInTheFutureCountsAsNow) {
    // Saved while the clock ran ten days ahead: the next check is a day from now, not eleven.
    config_.automaticChecks = true;
    config_.recheckPeriod = std::chrono::hours(24 * 365);
    UpdateState state;
    state.lastCheck = std::time(nullptr) + 10 * 24 * 3600;
    ASSERT_TRUE(state.save(UpdateState::pathIn(state_)));
    engine();
    ASSERT_EQ(main_->timerDelays.size(), 1u);
    EXPECT_LE(main_->timerDelays[0], 24h);
    EXPECT_GE(main_->timerDelays[0], 24h - 60s);
}

TEST_F(Engine, AutomationStopsAtTheFoundEvent) {
    // The silent interface answers like this; nothing is downloaded.
    publish(payload({item("2", "https://127.0.0.1:1/x", "x")}));
    EXPECT_EQ(runCycle(false), std::vector<std::string>{"found v2 (build 2)"});
    EXPECT_FALSE(user_->progressShown);
}

TEST_F(Engine, AMalformedPublicKeyOrBuildStopsTheStart) {
    for (auto spoil : std::vector<std::function<void(UpdateEngineConfig&)>>{
             [](UpdateEngineConfig& c) { c.publicKey = "AAAA"; },
             [](UpdateEngineConfig& c) { c.publicKey = "not base64!"; },
             [](UpdateEngineConfig& c) { c.buildVersion = "one"; },
             [](UpdateEngineConfig& c) { c.applicationId.clear(); }}) {
        UpdateEngineConfig config = config_;
        spoil(config);
        UpdateEngine updater(config, main_, user_, delegate_);
        EXPECT_TRUE(updater.startUpdater());
        EXPECT_FALSE(updater.canCheckForUpdates());
    }
}

}  // namespace
}  // namespace qm::updates::test
