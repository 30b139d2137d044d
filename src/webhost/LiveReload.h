#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qm::platform {
class FolderWatch;
class FolderWatcher;
class MainQueue;
}  // namespace qm::platform

namespace qm {

// Reloads the page when the files of a developer's web folder change. One save is often several
// changes in a row (an editor writes a temporary file, renames it over the old one, touches the
// folder), and a build tool may write many files at once, so a reload waits until the folder
// has been quiet for a moment: one burst of saves gives one reload.
class LiveReload final : public std::enable_shared_from_this<LiveReload> {
  public:
    static constexpr double quietSeconds = 0.3;

    // Null when the folder can't be watched.
    static std::shared_ptr<LiveReload> start(platform::FolderWatcher& watcher,
                                             platform::MainQueue& queue, const std::string& folder,
                                             std::function<void()> reload);

    // A file below the folder changed.
    void changed();

    LiveReload(platform::MainQueue& queue, std::function<void()> reload);  // use start()
    ~LiveReload();

  private:
    platform::MainQueue& queue_;
    std::function<void()> reload_;
    std::unique_ptr<platform::FolderWatch> watch_;
    // Each change starts a new wait; only the wait of the last change of a burst reloads.
    std::uint64_t latestChange_ = 0;
};

}  // namespace qm
