#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace qm::updates {

enum class UpdateChoice { Install, Skip, RemindLater };

// A found build as the user is shown it.
struct UpdateOffer {
    std::string applicationName;
    std::string displayVersion;
    std::string buildVersion;
    std::string currentDisplayVersion;
    std::string notes;  // plain text, never markup
    std::uint64_t size = 0;
};

// What the engine shows the user, on the main thread. Automation gives one that shows
// nothing and answers every offer with RemindLater.
class UpdateUserInterface {
  public:
    virtual ~UpdateUserInterface() = default;
    // Asks what to do with a found build; answer runs once, on the main thread.
    virtual void offerUpdate(const UpdateOffer& offer,
                             std::function<void(UpdateChoice)> answer) = 0;
    // The download has begun; cancel stops it.
    virtual void showDownloadStarted(const UpdateOffer& offer, std::function<void()> cancel) = 0;
    virtual void showDownloadProgress(std::uint64_t received, std::uint64_t total) = 0;
    // Downloaded; now unpacking and swapping, which can't be cancelled.
    virtual void showInstalling() = 0;
    virtual void dismissProgress() = 0;
    // For a check the user asked for.
    virtual void showUpToDate(const std::string& applicationName,
                              const std::string& currentDisplayVersion) = 0;
    // Why the update stopped, already in the player's language (the log has the English).
    virtual void showError(const std::string& description) = 0;
    // The new build is in place: ask to quit, and start the executable once the main loop
    // has ended.
    virtual void relaunch(const std::string& executable) = 0;
};

}  // namespace qm::updates
