#include "webhost/PermissionPolicy.h"

namespace qm {

bool PermissionPolicy::grants(const platform::PermissionRequest& request) {
    // A game has no use for the camera, the microphone, the player's place or notifications,
    // and a page that asks for them without a prompt the player could answer gets nothing.
    if (request.kind != platform::PermissionRequest::Kind::ClipboardRead) {
        return false;
    }
    return request.secondsSincePress && *request.secondsSincePress >= 0 &&
           *request.secondsSincePress <= pressLifetime;
}

}  // namespace qm
