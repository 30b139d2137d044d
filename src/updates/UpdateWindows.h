#pragma once

#include <cstdint>
#include <functional>

#include "updates/engine/UpdateUserInterface.h"

namespace qm::updates {

// The two windows of an update someone sits at, as the front end draws them: the offer and the
// download's progress. When each shows is decided by UpdatePrompts.
class UpdateWindows {
  public:
    virtual ~UpdateWindows() = default;
    // "A new version is available"; answer runs once, when it is answered or closed.
    virtual void presentOffer(const UpdateOffer& offer,
                              std::function<void(UpdateChoice)> answer) = 0;
    // Closes the offer, if it shows, without an answer.
    virtual void closeOffer() = 0;
    // The download has begun; cancel stops it.
    virtual void presentProgress(const UpdateOffer& offer, std::function<void()> cancel) = 0;
    virtual void setProgress(std::uint64_t received, std::uint64_t total) = 0;
    virtual void setInstalling() = 0;
    virtual void closeProgress() = 0;
};

}  // namespace qm::updates
