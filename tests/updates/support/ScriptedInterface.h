/*
 * Answers the engine's questions from choice and cancelDownload, which a test sets before the
 * check, and records the other calls for it to inspect afterwards.
 */
#pragma once

#include <string>
#include <vector>

#include "updates/engine/UpdateUserInterface.h"

namespace qm::updates::test {

// A user who answers every offer the same way at once, and remembers what was shown.
class ScriptedInterface final : public UpdateUserInterface {
  public:
    void offerUpdate(const UpdateOffer& offer, std::function<void(UpdateChoice)> answer) override {
        offers.push_back(offer);
        // The answer arrives before offerUpdate returns. With the default RemindLater, a test that
        // wants an install must change choice first.
        answer(choice);
    }
    void showDownloadStarted(const UpdateOffer&, std::function<void()> cancel) override {
        progressShown = true;
        // Cancels from inside the start notification, before any progress call can follow from
        // this thread.
        if (cancelDownload) {
            cancel();
        }
    }
    void showDownloadProgress(std::uint64_t received, std::uint64_t total) override {
        lastProgress = {received, total};
    }
    void showInstalling() override { installingShown = true; }
    // Only the progress flag is taken back; installingShown stays set as a record.
    void dismissProgress() override { progressShown = false; }
    void showUpToDate(const std::string&, const std::string&) override { ++upToDate; }
    void showError(const std::string& description) override { errors.push_back(description); }
    // Nothing is started; a non-empty path is what ends EngineRig::runCycle.
    void relaunch(const std::string& executable) override { relaunched = executable; }

    UpdateChoice choice = UpdateChoice::RemindLater;
    bool cancelDownload = false;

    std::vector<UpdateOffer> offers;
    std::vector<std::string> errors;
    std::pair<std::uint64_t, std::uint64_t> lastProgress{};
    bool progressShown = false;
    bool installingShown = false;
    int upToDate = 0;
    std::string relaunched;
};

}  // namespace qm::updates::test
