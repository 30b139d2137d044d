/*
 * Works on the text alone, so links are not resolved and nothing needs to exist.
 */
#include "common/PathText.h"

#include <vector>

namespace qm {

std::string PathText::standardize(std::string_view absolutePath) {
    std::vector<std::string_view> segments;
    std::size_t position = 0;
    while (position <= absolutePath.size()) {
        std::size_t slash = absolutePath.find('/', position);
        if (slash == std::string_view::npos) {
            slash = absolutePath.size();
        }
        std::string_view segment = absolutePath.substr(position, slash - position);
        if (segment == "..") {
            // A ".." with nothing left to remove is dropped, so "/../a" gives "/a" and the result
            // can't climb above the root.
            if (!segments.empty()) {
                segments.pop_back();
            }
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        position = slash + 1;
    }
    if (segments.empty()) {
        return "/";
    }
    std::string result;
    for (std::string_view segment : segments) {
        result += '/';
        result += segment;
    }
    return result;
}

bool PathText::liesStrictlyBelow(std::string_view path, std::string_view folder) {
    std::string prefix(folder);
    // Ending the prefix in a slash keeps "/opt/quill" from counting as inside "/opt/q"; the longer
    // size then rules out "/opt/q/" itself.
    if (prefix.empty() || prefix.back() != '/') {
        prefix += '/';
    }
    return path.size() > prefix.size() && path.starts_with(prefix);
}

}  // namespace qm
