#pragma once

#include <optional>
#include <string>

#include "common/GameListing.h"
#include "common/InformationDictionary.h"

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
    virtual const InformationDictionary& infoDictionary() const = 0;
    // What the game says about itself: its summary, licence, home page and developer.
    virtual const GameListing& listing() const = 0;
};

}  // namespace qm::platform
