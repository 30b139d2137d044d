#include "common/ApplicationFolder.h"

namespace qm {

namespace {

std::string joined(std::string_view folder, std::string_view inside) {
    std::string path(folder);
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    path += inside;
    return path;
}

// `path` without its last `levels` components, as a path of folders above it.
std::string upwards(std::string_view path, int levels) {
    while (!path.empty() && path.back() == '/') {
        path.remove_suffix(1);
    }
    for (int i = 0; i < levels; ++i) {
        std::size_t slash = path.rfind('/');
        if (slash == std::string_view::npos) {
            return ".";
        }
        path = path.substr(0, slash);
    }
    return path.empty() ? "/" : std::string(path);
}

// How many path components a relative layout entry has: 2 for "bin/quillmere".
int components(std::string_view relative) {
    int count = 1;
    for (char c : relative) {
        count += c == '/' ? 1 : 0;
    }
    return count;
}

}  // namespace

std::string ApplicationFolder::executableIn(std::string_view folder) {
    return joined(folder, executable);
}

std::string ApplicationFolder::resourcesIn(std::string_view folder) {
    return joined(folder, resources);
}

std::string ApplicationFolder::informationDictionaryIn(std::string_view folder) {
    return joined(resourcesIn(folder), informationDictionary);
}

std::string ApplicationFolder::ofExecutable(std::string_view executablePath) {
    return upwards(executablePath, components(executable));
}

std::string ApplicationFolder::ofResources(std::string_view resourcePath) {
    return upwards(resourcePath, components(resources));
}

}  // namespace qm
