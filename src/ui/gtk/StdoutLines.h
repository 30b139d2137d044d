/*
 * Declares the standard output writer, which adds the newline itself.
 */
#pragma once

#include "platform/Output.h"

namespace qm::gtk {

class StdoutLines final : public platform::StandardOutput {
  public:
    void writeLine(const std::string& line) override;
};

}  // namespace qm::gtk
