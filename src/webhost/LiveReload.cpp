/*
 * Each folder change bumps a counter and queues a delayed check, which reloads only if the counter
 * has not moved since.
 */
#include "webhost/LiveReload.h"

#include "platform/FolderWatcher.h"
#include "platform/MainQueue.h"

namespace qm {

LiveReload::LiveReload(platform::MainQueue& queue, std::function<void()> reload)
    : queue_(queue), reload_(std::move(reload)) {}

// Defined here because destroying watch_ needs the full FolderWatch type, which the header only
// declares.
LiveReload::~LiveReload() = default;

std::shared_ptr<LiveReload> LiveReload::start(platform::FolderWatcher& watcher,
                                              platform::MainQueue& queue, const std::string& folder,
                                              std::function<void()> reload) {
    auto live = std::make_shared<LiveReload>(queue, std::move(reload));
    // A strong pointer in the callback would let the object keep itself alive through the watch it
    // owns.
    std::weak_ptr<LiveReload> weak = live;
    live->watch_ = watcher.watch(folder, [weak] {
        if (auto self = weak.lock()) {
            self->changed();
        }
    });
    if (!live->watch_) {
        return nullptr;
    }
    return live;
}

void LiveReload::changed() {
    // Changes at 0, 0.1 and 0.2 s carry 1, 2 and 3; only the wait ending at 0.5 s still matches.
    std::uint64_t change = ++latestChange_;
    std::weak_ptr<LiveReload> weak = weak_from_this();
    queue_.asyncAfter(quietSeconds, [weak, change] {
        auto self = weak.lock();
        if (self && change == self->latestChange_ && self->reload_) {
            self->reload_();
        }
    });
}

}  // namespace qm
