#include "updates/engine/UpdateEngine.h"

#include <sodium.h>

#include <algorithm>
#include <ctime>
#include <functional>

#include "common/Texts.h"
#include "updates/engine/FaultPoint.h"
#include "updates/engine/FeedCheck.h"
#include "updates/engine/InstallAttempt.h"

namespace qm::updates {

namespace {

std::int64_t wallClock() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

}  // namespace

UpdateEngine::UpdateEngine(UpdateEngineConfig config,
                           std::shared_ptr<platform::MainQueue> mainQueue,
                           std::shared_ptr<UpdateUserInterface> userInterface,
                           std::weak_ptr<platform::UpdaterDelegate> delegate)
    : config_(std::move(config)),
      mainQueue_(std::move(mainQueue)),
      userInterface_(std::move(userInterface)),
      delegate_(std::move(delegate)),
      cancelled_(std::make_shared<std::atomic<bool>>(false)),
      work_(std::make_unique<WorkQueue>()) {}

UpdateEngine::~UpdateEngine() {
    // A download in progress stops at its next progress call instead of holding up the join.
    cancelled_->store(true);
}

template <typename Job, typename Then>
void UpdateEngine::onWorker(Job job, Then then) {
    std::weak_ptr<UpdateEngine> weak = weak_from_this();
    std::shared_ptr<platform::MainQueue> mainQueue = mainQueue_;
    work_->post([job = std::move(job), then = std::move(then), weak, mainQueue]() mutable {
        using Outcome = decltype(job());
        // A step that throws after all still ends its cycle, with an error instead of a hang.
        auto result = std::make_shared<Outcome>(
            Failure(translatable("an internal error stopped the update"), {}));
        try {
            *result = job();
        } catch (const std::exception& error) {
            *result = Outcome(
                Failure(translatable("an internal error stopped the update: %s"), {error.what()}));
        }
        mainQueue->async([weak, result, then] {
            if (auto self = weak.lock()) {
                std::invoke(then, *self, std::move(*result));
            }
        });
    });
}

template <typename Event>
void UpdateEngine::notify(Event event) {
    if (auto delegate = delegate_.lock()) {
        event(*delegate);
    }
}

std::optional<std::string> UpdateEngine::startUpdater() {
    if (phase_ != Phase::Stopped) {
        return std::nullopt;
    }
    if (sodium_init() < 0) {
        return "the cryptography library couldn't start";
    }
    if (!HttpsTransfer::isHttps(config_.feedURL)) {
        return "the update feed address " + config_.feedURL + " does not use https";
    }
    auto verifier = FeedVerifier::make(config_.publicKey, config_.applicationId);
    if (!verifier) {
        return verifier.error();
    }
    currentBuild_ = Version::parse(config_.buildVersion);
    if (!currentBuild_ || config_.applicationId.empty()) {
        return "info.json lacks an application id or a build version of 1 to 4 numbers";
    }
    if (config_.applicationFolder.empty() || config_.stateFolder.empty() ||
        config_.cacheFolder.empty()) {
        return "the application, state or cache folder is unknown";
    }
    verifier_ = std::move(*verifier);
    state_ = UpdateState::load(UpdateState::pathIn(config_.stateFolder));
    // A check saved while the clock ran ahead would hold back every automatic check until the
    // clock caught up; counted as made now, the next is a day away at most.
    state_.lastCheck = std::min(state_.lastCheck, wallClock());

    work_->post([config = config_] { InstallAttempt::sweepLeftovers(config); });

    setPhase(Phase::Idle);
    scheduleAutomaticCheck(config_.firstCheckDelay);
    return std::nullopt;
}

void UpdateEngine::setPhase(Phase phase) {
    bool could = canCheckForUpdates();
    phase_ = phase;
    if (could != canCheckForUpdates()) {
        notify([](platform::UpdaterDelegate& delegate) { delegate.canCheckForUpdatesChanged(); });
    }
}

void UpdateEngine::beginCycle(bool userInitiated) {
    if (phase_ != Phase::Idle) {
        return;
    }
    userInitiated_ = userInitiated;
    found_.reset();
    lastAttempt_ = wallClock();
    setPhase(Phase::Checking);
    onWorker(
        [url = config_.feedURL, verifier = *verifier_, limits = config_.feedLimits(),
         serial = state_.highestSerial] {
            return FeedCheck::run(url, verifier, limits, wallClock(), serial);
        },
        &UpdateEngine::checked);
}

void UpdateEngine::checked(Result<FeedPayload> result) {
    if (!result) {
        fail(result.failure(), userInitiated_);
        return;
    }
    // A feed with builds for other machines only is not this machine's feed at all: most
    // likely a wrong address, which nobody would notice behind "No update".
    if (!result->servesPlatform(config_.platform)) {
        fail(Failure(translatable("the update feed has no build for %s"), {config_.platform}),
             userInitiated_);
        return;
    }
    state_.lastCheck = wallClock();
    state_.highestSerial = std::max(state_.highestSerial, result->serial);
    saveState();

    found_ = result->newestFor(config_.platform, *currentBuild_);
    auto skipped = Version::parse(state_.skippedBuild);
    // A build that was installed here and failed to start is never offered again.
    if (!found_ || state_.isBad(found_->build.text()) ||
        (!userInitiated_ && skipped && *skipped == found_->build)) {
        found_.reset();
        notify([](platform::UpdaterDelegate& delegate) { delegate.didNotFindUpdate(); });
        if (userInitiated_) {
            userInterface_->showUpToDate(config_.applicationName, config_.displayVersion);
        }
        endCycle();
        return;
    }
    setPhase(Phase::Offering);
    notify([item = updateItem()](platform::UpdaterDelegate& delegate) {
        delegate.didFindValidUpdate(item);
    });
    std::weak_ptr<UpdateEngine> weak = weak_from_this();
    userInterface_->offerUpdate(offer(), [weak](UpdateChoice choice) {
        if (auto self = weak.lock()) {
            self->answered(choice);
        }
    });
}

void UpdateEngine::answered(UpdateChoice choice) {
    if (phase_ != Phase::Offering) {
        return;
    }
    switch (choice) {
        case UpdateChoice::Install:
            startInstall();
            return;
        case UpdateChoice::Skip:
            state_.skippedBuild = found_->build.text();
            saveState();
            break;
        case UpdateChoice::RemindLater:
            break;
    }
    endCycle();
}

void UpdateEngine::startInstall() {
    setPhase(Phase::Installing);
    cancelled_->store(false);
    std::shared_ptr<std::atomic<bool>> cancelled = cancelled_;
    userInterface_->showDownloadStarted(offer(), [cancelled] { cancelled->store(true); });

    std::weak_ptr<UpdateEngine> weak = weak_from_this();
    std::shared_ptr<platform::MainQueue> mainQueue = mainQueue_;
    auto progress = [weak, mainQueue](std::uint64_t received, std::uint64_t total) {
        mainQueue->async([weak, received, total] {
            auto self = weak.lock();
            if (self && self->phase_ == Phase::Installing) {
                self->userInterface_->showDownloadProgress(received, total);
            }
        });
    };
    onWorker(
        [item = *found_, config = config_, cancelled, progress]() -> Result<Attempt> {
            auto attempt = InstallAttempt::begin(item, config);
            if (!attempt) {
                return attempt;
            }
            if (auto fetched = (*attempt)->download(progress, *cancelled); !fetched) {
                return fetched.failure();
            }
            FaultPoint::reach("downloaded");
            return attempt;
        },
        &UpdateEngine::downloaded);
}

void UpdateEngine::downloaded(Result<Attempt> result) {
    if (!result) {
        installFailed(result.failure());
        return;
    }
    if (cancelled_->load()) {
        // Cancelled just as the last bytes came: the attempt is dropped on the worker, which
        // removes its files there.
        work_->post([attempt = std::move(*result)] {});
        installFailed(Failure(translatable("the download was cancelled"), {}));
        return;
    }
    notify([item = updateItem()](platform::UpdaterDelegate& delegate) {
        delegate.didDownloadUpdate(item);
    });
    userInterface_->showInstalling();
    // A failed step drops the attempt before reporting, so its files are gone by the time the
    // failure is told.
    onWorker(
        [attempt = *result]() mutable -> Result<Attempt> {
            Status done = attempt->unpack();
            if (done) {
                done = attempt->prepare();
            }
            if (!done) {
                attempt.reset();
                return done.failure();
            }
            return std::move(attempt);
        },
        &UpdateEngine::unpacked);
}

void UpdateEngine::unpacked(Result<Attempt> result) {
    if (!result) {
        installFailed(result.failure());
        return;
    }
    // Everything that can stop the install with nothing changed (unpacking, the flush, the
    // record) is done. The event comes first, then the swap: once it has been told, this cycle
    // has ended.
    notify([item = updateItem()](platform::UpdaterDelegate& delegate) {
        delegate.willInstallUpdate(item);
    });
    onWorker(
        [attempt = *result]() mutable {
            Status swapped = attempt->swapIn();
            attempt.reset();  // releases the install lock
            return swapped;
        },
        &UpdateEngine::swapped);
}

void UpdateEngine::swapped(Status result) {
    userInterface_->dismissProgress();
    if (!result) {
        // The cycle already ended with willInstallUpdate, so this is only shown.
        userInterface_->showError(result.failure().shown());
        endCycle();
        return;
    }
    setPhase(Phase::Installed);
    FaultPoint::reach("relaunching");
    userInterface_->relaunch(config_.executablePath());
}

void UpdateEngine::installFailed(const Failure& failure) {
    userInterface_->dismissProgress();
    // The user chose to install, so a failure is shown even after an automatic check; a
    // cancel the user asked for is only logged.
    fail(failure, !cancelled_->load());
}

void UpdateEngine::fail(const Failure& failure, bool show) {
    notify([description = failure.description()](platform::UpdaterDelegate& delegate) {
        delegate.didAbortWithError(description);
    });
    if (show) {
        userInterface_->showError(failure.shown());
    }
    endCycle();
}

void UpdateEngine::endCycle() {
    found_.reset();
    setPhase(Phase::Idle);
    scheduleAutomaticCheck(std::chrono::seconds(0));
}

void UpdateEngine::saveState() {
    // Only the check's entries: the install's are written by the install and its proof.
    work_->post([path = UpdateState::pathIn(config_.stateFolder), state = state_] {
        // Best effort: this run goes on from what it holds, and a run that finds the old
        // entries only checks sooner or offers a skipped build once more.
        (void)UpdateState::update(path, [&state](UpdateState& saved) {
            saved.lastCheck = state.lastCheck;
            saved.highestSerial = state.highestSerial;
            saved.skippedBuild = state.skippedBuild;
        });
    });
}

std::int64_t UpdateEngine::nextCheckDue() const {
    return std::max(state_.lastCheck, lastAttempt_) + config_.checkInterval.count();
}

void UpdateEngine::scheduleAutomaticCheck(std::chrono::seconds atLeast) {
    if (!config_.automaticChecks || phase_ == Phase::Installed) {
        return;
    }
    std::uint64_t generation = ++timerGeneration_;
    auto wait = std::chrono::seconds(std::max<std::int64_t>(nextCheckDue() - wallClock(), 0));
    wait = std::max(atLeast, std::min(wait, config_.recheckPeriod));
    std::weak_ptr<UpdateEngine> weak = weak_from_this();
    mainQueue_->asyncAfter(static_cast<double>(wait.count()), [weak, generation] {
        if (auto self = weak.lock()) {
            self->automaticCheckDue(generation);
        }
    });
}

void UpdateEngine::automaticCheckDue(std::uint64_t generation) {
    // A cycle that is running reschedules when it ends.
    if (generation != timerGeneration_ || phase_ != Phase::Idle) {
        return;
    }
    if (wallClock() >= nextCheckDue()) {
        beginCycle(false);
    } else {
        scheduleAutomaticCheck(std::chrono::seconds(0));
    }
}

UpdateOffer UpdateEngine::offer() const {
    return {config_.applicationName, found_->displayVersion, found_->build.text(),
            config_.displayVersion,  found_->notes,          found_->size};
}

platform::UpdateItem UpdateEngine::updateItem() const {
    return {found_->displayVersion, found_->build.text()};
}

}  // namespace qm::updates
