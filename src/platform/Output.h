#pragma once

#include <string>

namespace qm::platform {

// Standard output: one line at a time, each flushed at once.
class StandardOutput {
  public:
    virtual ~StandardOutput() = default;
    virtual void writeLine(const std::string& line) = 0;
};

// The system log. Lines are literal text, never a format.
class SystemLog {
  public:
    virtual ~SystemLog() = default;
    virtual void log(const std::string& line) = 0;
};

}  // namespace qm::platform
