#include "common/InformationDictionary.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "common/JsonText.h"
#include "common/TextFile.h"

namespace qm {

InformationDictionary InformationDictionary::load(const std::string& path) {
    InformationDictionary dictionary;
    auto contents = TextFile::read(path, maxBytes);
    if (!contents) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            dictionary.problem = path + ": " + std::strerror(errno);
        } else if (!S_ISREG(info.st_mode)) {
            dictionary.problem = path + ": not a file";
        } else if (static_cast<std::size_t>(info.st_size) > maxBytes) {
            dictionary.problem = path + ": larger than 1 MiB";
        } else {
            dictionary.problem = path + ": not readable as UTF-8 text";
        }
        return dictionary;
    }
    auto parsed = JsonText::parse(*contents);
    if (!parsed || !parsed->is_object()) {
        dictionary.problem = path + ": not a JSON object";
        return dictionary;
    }
    dictionary.values = std::move(*parsed);
    return dictionary;
}

std::string InformationDictionary::name() const {
    std::string named = text("Name");
    return named.empty() ? std::string(defaultName) : named;
}

std::vector<std::string> InformationDictionary::origins() const {
    std::vector<std::string> found;
    auto list = values.find("Origins");
    if (list != values.end() && list->is_array()) {
        for (const auto& entry : *list) {
            if (entry.is_string()) {
                found.push_back(entry.get<std::string>());
            }
        }
    }
    return found;
}

std::string InformationDictionary::text(const char* key) const {
    auto found = values.find(key);
    return found != values.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace qm
