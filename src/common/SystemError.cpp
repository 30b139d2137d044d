#include "common/SystemError.h"

#include <cerrno>
#include <cstring>

namespace qm {

std::string SystemError::describe(int error, const std::string& folder) {
    if (error == ENOSPC || error == EDQUOT) {
        return "not enough space on " + (folder.empty() ? std::string(".") : folder);
    }
    return std::strerror(error);
}

}  // namespace qm
