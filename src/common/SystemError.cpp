/*
 * Turns an errno value into a Failure, naming the folder when space or quota ran out.
 */
#include "common/SystemError.h"

#include <cerrno>

#include "common/Texts.h"

namespace qm {

Failure SystemError::describe(int error, const std::string& folder) {
    if (error == ENOSPC || error == EDQUOT) {
        // An empty folder is shown as ".".
        return Failure(translatable("not enough space on %s"),
                       {folder.empty() ? std::string(".") : folder});
    }
    return Failure::ofSystemError(error);
}

}  // namespace qm
