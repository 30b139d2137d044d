#include "ui/gtk/Syslog.h"

#include <syslog.h>

#include "common/ApplicationFolder.h"
#include "common/Diagnostics.h"

namespace qm::gtk {

Syslog::Syslog() {
    // The ident must outlive the log; the program's name is a constant. The copy on standard
    // error is written by the program itself, so it carries the one prefix every diagnostic has
    // rather than the system logger's own form.
    openlog(ApplicationFolder::programName().data(), LOG_PID, LOG_USER);
}

void Syslog::log(const std::string& line) {
    // The line is data, never a format: versions and error texts come from outside.
    syslog(LOG_NOTICE, "%s", line.c_str());
    Diagnostics::print(line);
}

}  // namespace qm::gtk
