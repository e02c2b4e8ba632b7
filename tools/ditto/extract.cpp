#include "extract.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>

#include "platform/files.h"
#include "platform/system_errors.h"

namespace ditto {
namespace {

constexpr int kDiskFlags = ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME |
                           ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                           ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS;
constexpr std::size_t kReadBlockBytes = 1 << 16;
constexpr std::size_t kEndRecordBytes = 22;
constexpr std::size_t kZip64LocatorBytes = 20;
constexpr std::size_t kZip64EndRecordBytes = 56;

using Reader = std::unique_ptr<archive, decltype(&archive_read_free)>;
using Writer = std::unique_ptr<archive, decltype(&archive_write_free)>;

// libarchive's description of its last error on `handle`, prefixed with what it concerned.
[[noreturn]] void fail(archive* handle, const std::string& subject) {
    const char* message = archive_error_string(handle);
    throw Failure(subject + ": " + (message ? message : "failed"));
}

struct ArchiveFile {
    std::string path;
    platform::Descriptor file;
    std::uint64_t size = 0;
};

// The archive, opened without following a final symbolic link; it must be a regular file,
// since the zip reader seeks to its central directory.
ArchiveFile openArchive(const std::string& path) {
    auto file = platform::openRegularFile(path);
    if (!file) throw Failure(path + ": not a regular file");
    ArchiveFile archive{path, std::move(*file)};
    archive.size = std::uint64_t(platform::attributesOf(archive.file, path).st_size);
    return archive;
}

std::string readAt(const ArchiveFile& archive, std::uint64_t offset, std::size_t size) {
    std::string bytes(size, '\0');
    std::size_t done = 0;
    while (done < size) {
        ssize_t got =
            ::pread(archive.file.get(), bytes.data() + done, size - done, off_t(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) platform::throwErrno(archive.path);
        if (got == 0) throw Failure(archive.path + ": truncated");
        done += std::size_t(got);
    }
    return bytes;
}

std::uint64_t littleEndian(const std::string& bytes, std::size_t at, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = width; i-- > 0;) value = value << 8 | std::uint8_t(bytes[at + i]);
    return value;
}

// The entry count of the Zip64 end record, found through the locator that precedes the end
// record at `endAt` of `tail`.
std::uint64_t zip64EntryCount(const ArchiveFile& archive, const std::string& tail,
                              std::size_t endAt) {
    if (endAt < kZip64LocatorBytes || tail.compare(endAt - kZip64LocatorBytes, 4, "PK\6\7") != 0) {
        throw Failure(archive.path + ": no Zip64 end of central directory locator");
    }
    std::size_t locatorAt = endAt - kZip64LocatorBytes;
    std::string record =
        readAt(archive, littleEndian(tail, locatorAt + 8, 8), kZip64EndRecordBytes);
    if (record.compare(0, 4, "PK\6\6") != 0) {
        throw Failure(archive.path + ": damaged Zip64 end of central directory");
    }
    return littleEndian(record, 32, 8);
}

// How many entries the end of central directory record declares; the record must end the
// file, followed only by its comment. The zip reader looks for the first header of the
// central directory from the recorded offset onwards, so a damaged header drops entries
// silently: comparing the counts exposes it.
std::uint64_t declaredEntryCount(const ArchiveFile& archive) {
    std::size_t tailSize =
        std::size_t(std::min<std::uint64_t>(archive.size, 0xffff + kEndRecordBytes));
    std::string tail = readAt(archive, archive.size - tailSize, tailSize);
    for (std::size_t end = tailSize; end >= kEndRecordBytes; --end) {
        std::size_t start = end - kEndRecordBytes;
        if (tail.compare(start, 4, "PK\5\6") == 0 &&
            end + littleEndian(tail, start + 20, 2) == tailSize) {
            std::uint64_t count = littleEndian(tail, start + 10, 2);
            return count == 0xffff ? zip64EntryCount(archive, tail, start) : count;
        }
    }
    throw Failure(archive.path + ": no end of central directory record");
}

// libarchive's disk writer makes every entry relative to the working folder, and has no
// way to take a folder's descriptor instead (3.6), so the extraction enters the destination:
// entries are then named relative to it, and the checks for "..", absolute names and
// symbolic links apply from there. The working folder and the umask the extraction sets are
// put back when it ends, however it ends, so the caller's process is left as it was.
class InDestination {
  public:
    explicit InDestination(const std::string& path)
        : previous_(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)) {
        if (!previous_) platform::throwErrno("the working folder");
        platform::Descriptor folder(
            ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folder || ::fchdir(folder.get()) != 0) platform::throwErrno(path);
        // Entries keep the archive's permission bits whatever the umask; the umask only
        // shapes the folders made on the way, which must stay writable for their owner until
        // their contents are in (under umask 0222 they would not be).
        mask_ = ::umask(077);
    }
    ~InDestination() {
        ::umask(mask_);
        // The folder it was entered from is open, so returning to it cannot fail for want of
        // a path; should it fail anyway, there is no better folder to stay in.
        static_cast<void>(::fchdir(previous_.get()));
    }
    InDestination(const InDestination&) = delete;
    InDestination& operator=(const InDestination&) = delete;

  private:
    platform::Descriptor previous_;
    mode_t mask_ = 0;
};

Reader openReader(const ArchiveFile& archive) {
    Reader reader(archive_read_new(), &archive_read_free);
    if (!reader) throw std::bad_alloc();
    if (archive_read_support_format_zip_seekable(reader.get()) != ARCHIVE_OK ||
        archive_read_open_fd(reader.get(), archive.file.get(), kReadBlockBytes) != ARCHIVE_OK) {
        fail(reader.get(), archive.path);
    }
    return reader;
}

Writer openWriter(const std::string& destination) {
    Writer writer(archive_write_disk_new(), &archive_write_free);
    if (!writer) throw std::bad_alloc();
    if (archive_write_disk_set_options(writer.get(), kDiskFlags) != ARCHIVE_OK) {
        fail(writer.get(), destination);
    }
    return writer;
}

// Only what a release can hold may be made: no devices, sockets or hard links (the zip
// reader itself turns a FIFO member into a regular file). The set-user-id, set-group-id and
// sticky bits are dropped.
void admit(archive_entry* entry) {
    mode_t type = archive_entry_filetype(entry);
    if ((type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK) ||
        archive_entry_hardlink(entry) != nullptr) {
        throw Failure(std::string(archive_entry_pathname(entry)) +
                      ": only regular files, folders and symbolic links can be extracted");
    }
    archive_entry_set_perm(entry, archive_entry_perm(entry) & 0777);
}

void copyData(archive* reader, archive* writer, const std::string& name) {
    const void* block = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        int status = archive_read_data_block(reader, &block, &size, &offset);
        if (status == ARCHIVE_EOF) return;
        if (status != ARCHIVE_OK) fail(reader, name);
        if (archive_write_data_block(writer, block, size, offset) != ARCHIVE_OK) {
            fail(writer, name);
        }
    }
}

}  // namespace

void extractZip(const std::string& archivePath, const std::string& destination) {
    ArchiveFile archive = openArchive(archivePath);
    std::uint64_t declared = declaredEntryCount(archive);
    InDestination inDestination(destination);
    Reader reader = openReader(archive);
    Writer writer = openWriter(destination);
    std::uint64_t extracted = 0;
    archive_entry* entry = nullptr;
    for (int status; (status = archive_read_next_header(reader.get(), &entry)) != ARCHIVE_EOF;) {
        if (status != ARCHIVE_OK) fail(reader.get(), archivePath);
        admit(entry);
        std::string name = archive_entry_pathname(entry);
        if (archive_write_header(writer.get(), entry) != ARCHIVE_OK) fail(writer.get(), name);
        copyData(reader.get(), writer.get(), name);
        if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK) fail(writer.get(), name);
        ++extracted;
    }
    if (archive_write_close(writer.get()) != ARCHIVE_OK) fail(writer.get(), destination);
    if (extracted != declared) {
        throw Failure(archivePath + ": damaged central directory (" + std::to_string(declared) +
                      " entries declared, " + std::to_string(extracted) + " found)");
    }
}

}  // namespace ditto
