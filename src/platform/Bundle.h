#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace qm::platform {

// The application's own files and its information dictionary.
class Bundle {
  public:
    virtual ~Bundle() = default;
    // The folder holding the resources.
    virtual std::string resourcePath() const = 0;
    // The file system path of a resource; extension empty for none. Absent when missing.
    virtual std::optional<std::string> pathForResource(const std::string& name,
                                                       const std::string& extension) const = 0;
    // A JSON object; empty when the bundle has none.
    virtual const nlohmann::json& infoDictionary() const = 0;

    // An entry of the information dictionary that is text; empty when it is missing or is
    // something else (a number, say).
    std::string infoText(const std::string& key) const {
        const nlohmann::json& info = infoDictionary();
        auto found = info.is_object() ? info.find(key) : info.end();
        return found != info.end() && found->is_string() ? found->get<std::string>()
                                                         : std::string();
    }
};

}  // namespace qm::platform
