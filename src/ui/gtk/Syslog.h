#pragma once

#include "platform/Output.h"

namespace qm::gtk {

// The system log, with each line copied to standard error.
class Syslog final : public platform::SystemLog {
  public:
    Syslog();
    void log(const std::string& line) override;
};

}  // namespace qm::gtk
