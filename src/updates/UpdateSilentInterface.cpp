#include "updates/UpdateSilentInterface.h"

namespace qm::updates {

void UpdateSilentInterface::offerUpdate(const UpdateOffer&,
                                        std::function<void(UpdateChoice)> answer) {
    // Nobody is asked, so the found-update event is as far as the cycle goes.
    answer(UpdateChoice::RemindLater);
}

}  // namespace qm::updates
