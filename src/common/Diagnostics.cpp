/*
 * Builds a diagnostic as one string, line break included, so that a single fwrite hands it over
 * whole before the flush.
 */
#include "common/Diagnostics.h"

#include <cstdio>

#include "common/ApplicationFolder.h"

namespace qm {

std::string Diagnostics::line(std::string_view text) {
    std::string line(ApplicationFolder::programName());
    line += ": ";
    line += text;
    line += '\n';
    return line;
}

void Diagnostics::print(std::string_view text) {
    std::string written = line(text);
    std::fwrite(written.data(), 1, written.size(), stderr);
    std::fflush(stderr);
}

}  // namespace qm
