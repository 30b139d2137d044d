#include "common/GameListing.h"

#include "common/InformationDictionary.h"

namespace qm {

GameListing GameListing::load(const std::string& path) {
    // Both files are JSON objects of the game folder, read under the same rules and size limit.
    static_assert(maxBytes == InformationDictionary::maxBytes);
    InformationDictionary read = InformationDictionary::load(path);
    GameListing listing;
    listing.values = std::move(read.values);
    listing.problem = std::move(read.problem);
    return listing;
}

std::string GameListing::text(const char* key) const {
    auto found = values.find(key);
    return found != values.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace qm
