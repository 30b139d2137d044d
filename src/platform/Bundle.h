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
};

}  // namespace qm::platform
