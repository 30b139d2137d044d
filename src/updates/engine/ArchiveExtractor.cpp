#include "updates/engine/ArchiveExtractor.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "common/SystemError.h"
#include "common/Texts.h"
#include "common/UniqueFd.h"
#include "updates/engine/FaultPoint.h"

namespace qm::updates {

namespace {

struct ReaderDeleter {
    void operator()(archive* reader) const { archive_read_free(reader); }
};
struct WriterDeleter {
    void operator()(archive* writer) const { archive_write_free(writer); }
};
using Reader = std::unique_ptr<archive, ReaderDeleter>;
using Writer = std::unique_ptr<archive, WriterDeleter>;

// The secure flags make libarchive itself refuse to write through a symbolic link, climb with ".."
// or use an absolute path, a second barrier behind the checks here. The last flag restores
// modification times.
constexpr int extractFlags = ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                             ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS | ARCHIVE_EXTRACT_TIME;

// libarchive may fail without saying why (a damaged gzip header, say): the text is then null.
std::string errorText(archive* handle) {
    const char* text = archive_error_string(handle);
    return text != nullptr ? text : "unknown error";
}

// Only what a build archive is made of: tar, plain or compressed with gzip or xz.
Result<Reader> openArchive(const std::string& path) {
    Reader reader(archive_read_new());
    if (!reader) {
        return Failure(translatable("couldn't read the update archive"), {});
    }
    archive_read_support_format_tar(reader.get());
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_filter_xz(reader.get());
    if (archive_read_open_filename(reader.get(), path.c_str(), 64 * 1024) != ARCHIVE_OK) {
        return Failure(translatable("the update archive can't be read: %s"),
                       {errorText(reader.get())});
    }
    return reader;
}

// A failed write says why in the system's words ("Write failed" alone helps nobody), and a full
// disk says where.
Failure writeErrorText(archive* writer, const std::string& folder) {
    int error = archive_errno(writer);
    return error > 0 ? SystemError::describe(error, folder) : Failure(errorText(writer));
}

// libarchive can give a null name, which would be undefined behaviour in a std::string; it prints
// as "".
std::string quoted(const char* name) {
    return std::string("\"") + (name != nullptr ? name : "") + "\"";
}

// `why` names the entry and says what is wrong with it.
Failure refused(const char* why, std::vector<Failure> values) {
    return Failure(translatable("the update archive was refused: %s"),
                   {Failure(why, std::move(values))});
}

// Splits at slashes and drops empty and "." parts: "a//./b/" gives "a" and "b". ".." is kept for
// the callers to judge. The views point into the caller's text and must not outlive it.
std::vector<std::string_view> parts(std::string_view text) {
    std::vector<std::string_view> found;
    while (!text.empty()) {
        auto slash = text.find('/');
        std::string_view part = text.substr(0, slash);
        if (!part.empty() && part != ".") {
            found.push_back(part);
        }
        if (slash == std::string_view::npos) {
            break;
        }
        text.remove_prefix(slash + 1);
    }
    return found;
}

}  // namespace

// "./bin//tool" becomes "bin/tool" and "./" becomes "", while "/bin" and "bin/../tool" are absent.
// A ".." is refused even where it would stay inside.
std::optional<std::string> ArchiveExtractor::relativeName(std::string_view name) {
    if (name.empty() || name.front() == '/') {
        return std::nullopt;
    }
    std::string relative;
    for (std::string_view part : parts(name)) {
        if (part == "..") {
            return std::nullopt;
        }
        if (!relative.empty()) {
            relative += '/';
        }
        relative.append(part);
    }
    return relative;
}

// For the link "bin/tool" the depth starts at 1, the folders above it. The target "../lib/x"
// brings it to 0 and passes; "../../x" brings it to -1 and fails; "lib/../x" fails because ".."
// follows a name.
bool ArchiveExtractor::linkStaysInside(const std::string& linkName, std::string_view target) {
    if (target.empty() || target.front() == '/') {
        return false;
    }
    // A link resolves from the real folder that holds it. ".." is allowed only before every
    // name: after a name, which may itself be a link, the kernel would climb from wherever
    // that link leads, which no reading of the text can tell.
    auto depth = static_cast<long>(parts(linkName).size()) - 1;
    bool named = false;
    for (std::string_view part : parts(target)) {
        if (part != "..") {
            named = true;
        } else if (named || --depth < 0) {
            return false;
        }
    }
    return true;
}

Status ArchiveExtractor::extract(const std::string& archivePath, const std::string& stagingFolder) {
    if (auto checked = inspect(archivePath); !checked) {
        return checked;
    }
    return unpack(archivePath, stagingFolder);
}

// The first pass reads every header and writes nothing, so a bad entry anywhere, even the
// last one, refuses the archive before anything lands on disk.
Status ArchiveExtractor::inspect(const std::string& archivePath) {
    auto reader = openArchive(archivePath);
    if (!reader) {
        return reader.failure();
    }
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    bool any = false;
    while ((status = archive_read_next_header(reader->get(), &entry)) == ARCHIVE_OK) {
        any = true;
        const char* name = archive_entry_pathname(entry);
        auto relative = relativeName(name != nullptr ? name : "");
        if (!relative) {
            return refused(translatable("%s is an absolute path or climbs out with \"..\""),
                           {quoted(name)});
        }
        if (archive_entry_hardlink(entry) != nullptr) {
            return refused(translatable("%s is a hard link"), {quoted(name)});
        }
        switch (archive_entry_filetype(entry)) {
            case AE_IFREG:
            case AE_IFDIR:
                break;
            case AE_IFLNK: {
                const char* target = archive_entry_symlink(entry);
                if (!linkStaysInside(*relative, target != nullptr ? target : "")) {
                    return refused(translatable("%s is a link leading out (to %s)"),
                                   {quoted(name), quoted(target)});
                }
                break;
            }
            default:
                return refused(
                    translatable("%s is not a regular file, a folder or a symbolic link"),
                    {quoted(name)});
        }
        if (relative->empty() && archive_entry_filetype(entry) != AE_IFDIR) {
            return refused(translatable("%s is not a folder"), {quoted(name)});
        }
    }
    if (status != ARCHIVE_EOF) {
        return Failure(translatable("the update archive is damaged: %s"),
                       {errorText(reader->get())});
    }
    if (!any) {
        return refused(translatable("it is empty"), {});
    }
    return ok();
}

// libarchive's secure flags refuse absolute paths, so entries keep their relative names and
// are written from inside the staging folder. The working folder belongs to the whole
// process, so a thread of our own unshares it first and only that thread moves.
Status ArchiveExtractor::unpack(const std::string& archivePath, const std::string& stagingFolder) {
    UniqueFd folder(::open(stagingFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder) {
        return Failure(translatable("couldn't open the staging folder %s: %s"),
                       {stagingFolder, Failure::ofSystemError(errno)});
    }
    Status result = Failure(translatable("the update archive was not unpacked"), {});
    try {
        std::thread worker([&] {
            if (::unshare(CLONE_FS) != 0 || ::fchdir(folder.get()) != 0) {
                result = Failure(translatable("couldn't enter the staging folder: %s"),
                                 {Failure::ofSystemError(errno)});
                return;
            }
            result = unpackHere(archivePath, stagingFolder);
        });
        worker.join();
    } catch (const std::system_error& error) {
        return Failure(translatable("couldn't start unpacking: %s"),
                       {Failure::ofSystemError(error.code().value())});
    }
    return result;
}

Status ArchiveExtractor::unpackHere(const std::string& archivePath,
                                    const std::string& stagingFolder) {
    auto reader = openArchive(archivePath);
    if (!reader) {
        return reader.failure();
    }
    Writer writer(archive_write_disk_new());
    if (!writer) {
        return Failure(translatable("couldn't unpack the update archive"), {});
    }
    // No owner, permission-bit or attribute restoring: files get the archive's mode under the
    // umask, never set-user-id.
    archive_write_disk_set_options(writer.get(), extractFlags);
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    int written = 0;
    while ((status = archive_read_next_header(reader->get(), &entry)) == ARCHIVE_OK) {
        if (++written == 4) {
            FaultPoint::reach("unpacking");
        }
        const char* name = archive_entry_pathname(entry);
        auto relative = relativeName(name != nullptr ? name : "");
        if (!relative || archive_entry_hardlink(entry) != nullptr) {
            return refused(translatable("%s changed between two reads"), {quoted(name)});
        }
        if (relative->empty()) {
            continue;
        }
        archive_entry_set_pathname(entry, relative->c_str());
        if (archive_write_header(writer.get(), entry) != ARCHIVE_OK) {
            return refused(translatable("%s: %s"), {quoted(name), errorText(writer.get())});
        }
        if (archive_entry_size(entry) > 0) {
            const void* block = nullptr;
            std::size_t size = 0;
            la_int64_t offset = 0;
            int read = ARCHIVE_OK;
            while ((read = archive_read_data_block(reader->get(), &block, &size, &offset)) ==
                   ARCHIVE_OK) {
                if (archive_write_data_block(writer.get(), block, size, offset) != ARCHIVE_OK) {
                    return Failure(translatable("couldn't write %s: %s"),
                                   {quoted(name), writeErrorText(writer.get(), stagingFolder)});
                }
            }
            if (read != ARCHIVE_EOF) {
                return Failure(translatable("the update archive is damaged at %s: %s"),
                               {quoted(name), errorText(reader->get())});
            }
        }
        if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK) {
            return Failure(translatable("couldn't finish %s: %s"),
                           {quoted(name), writeErrorText(writer.get(), stagingFolder)});
        }
    }
    if (status != ARCHIVE_EOF) {
        return Failure(translatable("the update archive is damaged: %s"),
                       {errorText(reader->get())});
    }
    if (archive_write_close(writer.get()) != ARCHIVE_OK) {
        return Failure(translatable("couldn't finish unpacking: %s"),
                       {writeErrorText(writer.get(), stagingFolder)});
    }
    return ok();
}

}  // namespace qm::updates
