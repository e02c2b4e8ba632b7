/*
 * Builds zip archives in memory, edits the type field of one member in the finished bytes, and
 * lists the members of an archive on disk. Writing goes through libarchive, whose output callback
 * appends to a string that is complete only once the archive is closed. The edit works on those
 * raw bytes instead, so the member's local header and data stay as written. Failures reported by
 * libarchive surface as std::runtime_error, and the handles are freed on that path too.
 */
#include "zip_fixture.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <clocale>
#include <memory>
#include <stdexcept>

namespace zipfixture {
namespace {

la_ssize_t append(archive*, void* bytes, const void* data, std::size_t size) {
    static_cast<std::string*>(bytes)->append(static_cast<const char*>(data), size);
    return la_ssize_t(size);
}

// Throws on any status but ARCHIVE_OK, so a mere ARCHIVE_WARN stops the caller as well.
void check(archive* handle, int status) {
    if (status != ARCHIVE_OK) throw std::runtime_error(archive_error_string(handle));
}

}  // namespace

std::string zipOf(const std::vector<Member>& members, const std::string& options) {
    // Declared before `zip` so that it outlives it: freeing an archive that was never closed
    // closes it, which can still call append.
    std::string bytes;
    std::unique_ptr<archive, decltype(&archive_write_free)> zip(archive_write_new(),
                                                                &archive_write_free);
    check(zip.get(), archive_write_set_format_zip(zip.get()));
    // Without this the last block is padded with zeros, and the end record would no longer finish
    // the string.
    check(zip.get(), archive_write_set_bytes_in_last_block(zip.get(), 1));
    check(zip.get(), archive_write_set_options(zip.get(), options.c_str()));
    check(zip.get(), archive_write_open(zip.get(), &bytes, nullptr, &append, nullptr));
    for (const Member& member : members) {
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                            &archive_entry_free);
        archive_entry_set_pathname(entry.get(), member.name.c_str());
        archive_entry_set_mode(entry.get(), member.mode);
        if (S_ISLNK(member.mode)) {
            archive_entry_set_symlink(entry.get(), member.content.c_str());
        } else {
            archive_entry_set_size(entry.get(), la_int64_t(member.content.size()));
        }
        check(zip.get(), archive_write_header(zip.get(), entry.get()));
        if (S_ISREG(member.mode) &&
            archive_write_data(zip.get(), member.content.data(), member.content.size()) !=
                la_ssize_t(member.content.size())) {
            throw std::runtime_error(archive_error_string(zip.get()));
        }
    }
    check(zip.get(), archive_write_close(zip.get()));
    return bytes;
}

std::string withCentralType(std::string zip, const std::string& name, mode_t type) {
    // A central directory header: the name's length at offset 28, the external attributes at
    // 38 with the Unix mode in their upper 16 bits (little-endian), the name at 46.
    const std::string signature("PK\1\2", 4);
    for (std::size_t at = zip.find(signature); at != std::string::npos;
         at = zip.find(signature, at + 1)) {
        std::size_t length = std::uint8_t(zip[at + 28]) | std::uint8_t(zip[at + 29]) << 8;
        if (zip.compare(at + 46, length, name) != 0) continue;
        // S_IFCHR (020000) gives 020644, or 0x21a4, stored as a4 then 21; the member's own
        // permissions give way to 0644.
        mode_t mode = type | 0644;
        zip[at + 40] = char(mode & 0xff);
        zip[at + 41] = char((mode >> 8) & 0xff);
        return zip;
    }
    throw std::runtime_error("no central directory header for " + name);
}

std::vector<Listed> listZip(const std::string& path) {
    // libarchive converts names to the process's locale; the setting stays in force for the whole
    // process after the return.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    std::unique_ptr<archive, decltype(&archive_read_free)> zip(archive_read_new(),
                                                               &archive_read_free);
    check(zip.get(), archive_read_support_format_zip_seekable(zip.get()));
    check(zip.get(), archive_read_open_filename(zip.get(), path.c_str(), 1 << 16));
    std::vector<Listed> listed;
    archive_entry* entry = nullptr;
    int status;
    while ((status = archive_read_next_header(zip.get(), &entry)) == ARCHIVE_OK) {
        listed.push_back({archive_entry_pathname(entry), archive_entry_mode(entry),
                          archive_entry_mtime(entry), archive_entry_uid(entry),
                          archive_entry_gid(entry)});
    }
    // The loop also stops on a warning, which throws here, so a list cut short is not returned.
    if (status != ARCHIVE_EOF) check(zip.get(), status);
    return listed;
}

}  // namespace zipfixture
