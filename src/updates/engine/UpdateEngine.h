#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/Result.h"
#include "platform/MainQueue.h"
#include "platform/UpdateFramework.h"
#include "updates/engine/FeedPayload.h"
#include "updates/engine/FeedVerifier.h"
#include "updates/engine/UpdateEngineConfig.h"
#include "updates/engine/UpdateState.h"
#include "updates/engine/UpdateUserInterface.h"
#include "updates/engine/WorkQueue.h"

namespace qm::updates {

class InstallAttempt;

// The updater controller. A cycle goes Checking → (Offering → Installing) → Idle, or ends in
// Installed, after which this process only waits to be replaced. Network and disk work runs
// on the worker thread; every delegate event and user-interface call happens on the main
// thread, and each cycle ends in exactly one of didNotFindUpdate, didAbortWithError,
// willInstallUpdate, or didFindValidUpdate when the user declines or automation stops there.
class UpdateEngine final : public platform::UpdaterController,
                           public std::enable_shared_from_this<UpdateEngine> {
  public:
    UpdateEngine(UpdateEngineConfig config, std::shared_ptr<platform::MainQueue> mainQueue,
                 std::shared_ptr<UpdateUserInterface> userInterface,
                 std::weak_ptr<platform::UpdaterDelegate> delegate);
    ~UpdateEngine() override;

    std::optional<std::string> startUpdater() override;
    void checkForUpdatesInBackground() override { beginCycle(false); }
    bool canCheckForUpdates() const override { return phase_ == Phase::Idle; }
    void checkForUpdates() override { beginCycle(true); }

  private:
    enum class Phase { Stopped, Idle, Checking, Offering, Installing, Installed };
    using Attempt = std::shared_ptr<InstallAttempt>;

    void setPhase(Phase phase);
    void beginCycle(bool userInitiated);
    void checked(Result<FeedPayload> result);
    void answered(UpdateChoice choice);
    void startInstall();
    void downloaded(Result<Attempt> result);
    void unpacked(Result<Attempt> result);
    void swapped(Status result);
    void installFailed(const Failure& failure);
    // Logs the failure in English and, when `show`, shows it in the player's language.
    void fail(const Failure& failure, bool show);
    void endCycle();
    void saveState();
    void scheduleAutomaticCheck(std::chrono::seconds atLeast);
    void automaticCheckDue(std::uint64_t generation);
    std::int64_t nextCheckDue() const;
    UpdateOffer offer() const;
    platform::UpdateItem updateItem() const;

    // Runs job on the worker and hands its result to then on the main thread, if this engine
    // still exists then.
    template <typename Job, typename Then>
    void onWorker(Job job, Then then);

    template <typename Event>
    void notify(Event event);

    UpdateEngineConfig config_;
    std::shared_ptr<platform::MainQueue> mainQueue_;
    std::shared_ptr<UpdateUserInterface> userInterface_;
    std::weak_ptr<platform::UpdaterDelegate> delegate_;
    std::optional<FeedVerifier> verifier_;
    std::optional<Version> currentBuild_;
    UpdateState state_;
    Phase phase_ = Phase::Stopped;
    bool userInitiated_ = false;
    std::optional<FeedItem> found_;
    std::shared_ptr<std::atomic<bool>> cancelled_;
    std::int64_t lastAttempt_ = 0;
    std::uint64_t timerGeneration_ = 0;
    // Last, so the worker stops before anything its jobs' results would reach is gone.
    std::unique_ptr<WorkQueue> work_;
};

}  // namespace qm::updates
