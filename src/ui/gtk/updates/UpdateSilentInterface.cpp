#include "ui/gtk/updates/UpdateSilentInterface.h"

namespace qm::gtk {

void UpdateSilentInterface::offerUpdate(const updates::UpdateOffer&,
                                        std::function<void(updates::UpdateChoice)> answer) {
    // Nobody is asked, so the found-update event is as far as the cycle goes.
    answer(updates::UpdateChoice::RemindLater);
}

}  // namespace qm::gtk
