/*
 * Writes a line and flushes it, so a piped reader needn't wait.
 */
#include "ui/gtk/StdoutLines.h"

#include <cstdio>

namespace qm::gtk {

void StdoutLines::writeLine(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace qm::gtk
