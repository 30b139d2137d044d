/*
 * Records entries in call order, then writes them with libarchive to a gzip-compressed tar held in
 * memory. The calls return the archive itself so that they can be chained, and names and link
 * targets are stored unchecked, which lets a test describe entries an unpacker should meet with
 * care. bytes() leaves entries_ untouched, so an archive can be extended and written again.
 */
#include "support/TestArchive.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace qm::updates::test {

TestArchive& TestArchive::file(const std::string& name, const std::string& content, int mode) {
    entries_.push_back({Kind::File, name, content, mode});
    return *this;
}
TestArchive& TestArchive::folder(const std::string& name) {
    entries_.push_back({Kind::Folder, name, "", 0755});
    return *this;
}
TestArchive& TestArchive::symlink(const std::string& name, const std::string& target) {
    entries_.push_back({Kind::Symlink, name, target, 0777});
    return *this;
}
// The target is the name of another entry, as tar stores hard links, and no check is made that
// such an entry exists.
TestArchive& TestArchive::hardlink(const std::string& name, const std::string& target) {
    entries_.push_back({Kind::Hardlink, name, target, 0644});
    return *this;
}
TestArchive& TestArchive::device(const std::string& name) {
    entries_.push_back({Kind::Device, name, "", 0666});
    return *this;
}
TestArchive& TestArchive::fifo(const std::string& name) {
    entries_.push_back({Kind::Fifo, name, "", 0644});
    return *this;
}

// The build number goes into the script, info.json and the page alike: "2" gives "echo build 2",
// BuildVersion "2" and DisplayVersion "v2". The folders ./share and ./share/quillmere have no
// entries of their own, so unpacking has to create them as parents.
TestArchive TestArchive::build(const std::string& buildVersion, const std::string& applicationId) {
    TestArchive archive;
    archive.folder("./")
        .folder("./bin")
        .file("./bin/quillmere", "#!/bin/sh\necho build " + buildVersion + "\n", 0755)
        .folder("./share/quillmere/web")
        .file("./share/quillmere/info.json",
              R"({"ApplicationId": ")" + applicationId + R"(", "BuildVersion": ")" + buildVersion +
                  R"(", "DisplayVersion": "v)" + buildVersion + R"("})")
        .file("./share/quillmere/web/index.html", "<title>build " + buildVersion + "</title>")
        .symlink("./share/quillmere/web/start.html", "index.html");
    return archive;
}

std::string TestArchive::bytes() const {
    std::string out;
    archive* writer = archive_write_new();
    archive_write_set_format_pax_restricted(writer);
    archive_write_add_filter_gzip(writer);
    // A lambda passed as a C callback cannot capture, so out travels as the client data pointer.
    // Returning the full size tells libarchive that the whole block was taken.
    archive_write_open(
        writer, &out, nullptr,
        [](archive*, void* data, const void* buffer, size_t size) -> la_ssize_t {
            static_cast<std::string*>(data)->append(static_cast<const char*>(buffer), size);
            return static_cast<la_ssize_t>(size);
        },
        nullptr);
    for (const Entry& wanted : entries_) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, wanted.name.c_str());
        archive_entry_set_perm(entry, wanted.mode);
        switch (wanted.kind) {
            case Kind::File:
                archive_entry_set_filetype(entry, AE_IFREG);
                // The tar header precedes the content and carries its length, so the size must be
                // set before the header is written.
                archive_entry_set_size(entry, static_cast<la_int64_t>(wanted.content.size()));
                break;
            case Kind::Folder:
                archive_entry_set_filetype(entry, AE_IFDIR);
                break;
            case Kind::Symlink:
                archive_entry_set_filetype(entry, AE_IFLNK);
                archive_entry_set_symlink(entry, wanted.content.c_str());
                break;
            case Kind::Hardlink:
                // A hard link has no file type of its own; the link target set next is what tells
                // it from a regular file.
                archive_entry_set_filetype(entry, AE_IFREG);
                archive_entry_set_hardlink(entry, wanted.content.c_str());
                break;
            case Kind::Device:
                archive_entry_set_filetype(entry, AE_IFCHR);
                archive_entry_set_rdev(entry, makedev(1, 3));
                break;
            case Kind::Fifo:
                archive_entry_set_filetype(entry, AE_IFIFO);
                break;
        }
        archive_write_header(writer, entry);
        // Only regular files have data to write. For links, content is the target and is already
        // in the header.
        if (wanted.kind == Kind::File) {
            archive_write_data(writer, wanted.content.data(), wanted.content.size());
        }
        archive_entry_free(entry);
    }
    // Closing flushes the end of the tar and of the gzip stream into out, so it must happen before
    // out is returned.
    archive_write_close(writer);
    archive_write_free(writer);
    return out;
}

}  // namespace qm::updates::test
