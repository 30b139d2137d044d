/*
 * Builds the paths of the application's folder layout, finds the folder from a path inside it, and
 * checks whether a folder holds anything else. The layout strings all grow from the one program
 * name, and both directions use them: the builders append an entry to a folder, while the reverse
 * lookups strip as many components as that entry has. The check walks the tree and tests each
 * relative path against the same layout. No state is kept between calls.
 */
#include "common/ApplicationFolder.h"

#include <filesystem>
#include <system_error>

#ifndef QM_PROGRAM_NAME
#error "QM_PROGRAM_NAME names the program; the build defines it for this file"
#endif

namespace qm {

std::string_view ApplicationFolder::programName() {
    return QM_PROGRAM_NAME;
}

std::string_view ApplicationFolder::executable() {
    // Adjacent string literals join at compile time, so the macro has to be a quoted literal. The
    // view then points at static storage and never dangles.
    return "bin/" QM_PROGRAM_NAME;
}

std::string_view ApplicationFolder::resources() {
    return "share/" QM_PROGRAM_NAME;
}

namespace {

std::string joined(std::string_view folder, std::string_view inside) {
    std::string path(folder);
    // Both "/opt/q" and "/opt/q/" give "/opt/q/bin/…". An empty folder counts as the root, not as
    // the current directory.
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    path += inside;
    return path;
}

// `path` without its last `levels` components, as a path of folders above it.
std::string upwards(std::string_view path, int levels) {
    // A trailing slash would otherwise use up one level as an empty component.
    while (!path.empty() && path.back() == '/') {
        path.remove_suffix(1);
    }
    for (int i = 0; i < levels; ++i) {
        std::size_t slash = path.rfind('/');
        // A relative path with too few components ends at the current directory: "bin/quillmere"
        // less 2 gives ".".
        if (slash == std::string_view::npos) {
            return ".";
        }
        path = path.substr(0, slash);
    }
    // Cutting at the leading slash leaves nothing, which means the root: "/bin/quillmere" less 2
    // gives "/".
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

// Whether a path inside the application folder (relative, "/"-separated) is the application's
// own. Folders on the way to something of the application are its own too.
bool belongsToApplication(std::string_view path, bool isFolder, std::string_view name,
                          std::string_view id) {
    auto under = [path](std::string_view folder) {
        // The slash test keeps siblings out: "share/quillmere-extra" is not under
        // "share/quillmere". The size test comes first so that the index stays in range.
        return path.size() > folder.size() && path.starts_with(folder) &&
               path[folder.size()] == '/';
    };
    // Without a slash, rfind gives npos, and adding 1 wraps to 0, so the whole path is the file
    // name.
    auto fileName = path.substr(path.rfind('/') + 1);
    std::string resources(ApplicationFolder::resources());
    std::string doc = "share/doc/" + std::string(name);
    if (path == ApplicationFolder::executable() || path == resources || under(resources) ||
        path == doc || under(doc)) {
        return true;
    }
    // These shared folders are accepted only by exact path, and what they hold is still judged
    // entry by entry.
    if (isFolder) {
        for (std::string_view folder :
             {"bin", "share", "share/applications", "share/metainfo", "share/man", "share/man/man1",
              "share/doc", "share/icons", "share/lintian", "share/lintian/overrides"}) {
            if (path == folder) {
                return true;
            }
        }
        // hicolor/48x48/apps and the like; fr/LC_MESSAGES and the like
        return under(ApplicationFolder::icons) || path == ApplicationFolder::locale ||
               under(ApplicationFolder::locale);
    }
    // The closing dot keeps out icons of another id that merely begins with this one.
    std::string ownName = std::string(id) + ".";
    std::string manual = "share/man/man1/" + std::string(name) + ".1";
    return path == "share/applications/" + std::string(id) + ".desktop" ||
           path == "share/metainfo/" + std::string(id) + ".metainfo.xml" || path == manual ||
           path == manual + ".gz" || path == "share/lintian/overrides/" + std::string(name) ||
           (under(ApplicationFolder::icons) && fileName.starts_with(ownName)) ||
           (under(ApplicationFolder::locale) &&
            path.ends_with("/LC_MESSAGES/" + std::string(name) + ".mo"));
}

}  // namespace

std::optional<std::string> ApplicationFolder::firstForeignEntry(const std::string& folder,
                                                                std::string_view applicationId) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::recursive_directory_iterator next(folder, fs::directory_options::none, error);
    // A failed step also turns the iterator into the end, so the error has to be looked at again
    // after the loop.
    for (fs::recursive_directory_iterator end; !error && next != end; next.increment(error)) {
        const fs::directory_entry& entry = *next;
        std::string relative = entry.path().lexically_relative(folder).generic_string();
        std::error_code kind;
        // is_directory follows links, so a link to a folder is ruled out here and judged as a
        // file: a link named "bin" counts as foreign.
        bool isFolder = entry.is_directory(kind) && !entry.is_symlink(kind);
        if (!belongsToApplication(relative, isFolder, userFolderName(), applicationId)) {
            return relative;
        }
    }
    // A folder that can't be read through can't be known to hold the application alone.
    if (error) {
        // The message takes the place of a path, so a caller that tests only for a value also
        // stops on a failed walk.
        return "(" + error.message() + ")";
    }
    return std::nullopt;
}

std::string ApplicationFolder::executableIn(std::string_view folder) {
    return joined(folder, executable());
}

std::string ApplicationFolder::resourcesIn(std::string_view folder) {
    return joined(folder, resources());
}

std::string ApplicationFolder::informationDictionaryIn(std::string_view folder) {
    return joined(resourcesIn(folder), informationDictionary);
}

std::string ApplicationFolder::iconsIn(std::string_view folder) {
    return joined(folder, icons);
}

std::string ApplicationFolder::localeIn(std::string_view folder) {
    return joined(folder, locale);
}

std::string ApplicationFolder::ofExecutable(std::string_view executablePath) {
    // The depth comes from the layout entry itself, so the two can't drift apart.
    return upwards(executablePath, components(executable()));
}

std::string ApplicationFolder::ofResources(std::string_view resourcePath) {
    return upwards(resourcePath, components(resources()));
}

}  // namespace qm
