#pragma once

#include <gio/gio.h>

#include <cstdint>

#include "common/UniqueFd.h"
#include "ui/gtk/Holders.h"

namespace qm::gtk {

// A GInputStream over the bytes [offset, offset + length) of an open file. Each read takes the
// next piece with pread, so the stream costs a piece of memory whatever the range; read
// asynchronously, GIO runs it off the main thread. The stream ends with the range, and fails if
// the file ends first (it was cut short after it was opened).
class FileRangeInputStream {
  public:
    static GObjectRef<GInputStream> create(UniqueFd file, std::uint64_t offset,
                                           std::uint64_t length);
};

}  // namespace qm::gtk
