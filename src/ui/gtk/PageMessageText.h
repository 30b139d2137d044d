#pragma once

#include <jsc/jsc.h>

#include <optional>
#include <string>

#include "platform/WebView.h"
#include "ui/gtk/Holders.h"

namespace qm::gtk {

// A page message's script value, held for the core to read when it chooses. The value lives in
// the engine's own script context for messages, so it is read on the main thread only.
class PageMessageText final : public platform::IncomingScriptMessage {
  public:
    // `value` may be null or not a string: then the message has no text.
    explicit PageMessageText(JSCValue* value);

    std::optional<std::size_t> leastBytes() const override;
    std::optional<std::size_t> countBytes() const override;
    std::string readText() const override;

  private:
    GObjectRef<JSCValue> value_;
};

}  // namespace qm::gtk
