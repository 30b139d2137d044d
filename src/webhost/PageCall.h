#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/WebView.h"

namespace qm {

// A call from native code into the page: window.__shell.dispatch(name, args).
class PageCall {
  public:
    // The script that makes the call, passing `args` (a JSON array) as one argument, or doing
    // nothing where the page has no window.__shell. Absent when the name and the arguments
    // can't be written as JSON text (text that is not UTF-8).
    static std::optional<std::string> dispatchScript(const std::string& name,
                                                     const nlohmann::json& args);

    // What the call's completion gets: a number's value with its fraction cut off, or nothing.
    static std::optional<std::int64_t> integerValue(const platform::ScriptResult& result);
};

}  // namespace qm
