#include "ui/gtk/Syslog.h"

#include <syslog.h>

#include "common/ApplicationFolder.h"

namespace qm::gtk {

Syslog::Syslog() {
    // The ident must outlive the log; the program's name is a constant.
    openlog(ApplicationFolder::programName().data(), LOG_PID | LOG_PERROR, LOG_USER);
}

void Syslog::log(const std::string& line) {
    // The line is data, never a format: versions and error texts come from outside.
    syslog(LOG_NOTICE, "%s", line.c_str());
}

}  // namespace qm::gtk
