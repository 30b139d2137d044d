#pragma once

#include <string>

#include "common/Failure.h"

namespace qm {

// Words for a failed system call on a file, for a person to read.
class SystemError {
  public:
    // A full disk or quota (ENOSPC, EDQUOT) says where the space ran out, "not enough space on
    // <folder>", since that is what someone can act on; anything else is the system's text.
    static Failure describe(int error, const std::string& folder);
};

}  // namespace qm
