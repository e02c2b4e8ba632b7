#include "extract.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/files.h"
#include "platform/system_errors.h"
#include "platform/unicode.h"

namespace ditto {
namespace {

constexpr int kDiskFlags = ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME |
                           ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                           ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS;
constexpr std::size_t kReadBlockBytes = 1 << 16;
constexpr std::size_t kEndRecordBytes = 22;
constexpr std::size_t kZip64LocatorBytes = 20;
constexpr std::size_t kZip64EndRecordBytes = 56;
constexpr std::size_t kCentralHeaderBytes = 46;
constexpr std::size_t kLocalHeaderBytes = 30;
// The central directory is read through a window of this size, and a local header with this
// many bytes of its name in one read: one system call per entry rather than two to four.
constexpr std::size_t kDirectoryWindowBytes = 1 << 16;
constexpr std::size_t kLocalNameGuessBytes = 256;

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

// Where the central directory lies and how many entries it holds, as the end records say.
struct CentralDirectory {
    std::uint64_t offset;
    std::uint64_t size;
    std::uint64_t entries;
};

// The Zip64 end record's central directory, found through the locator that precedes the end
// record at `endAt` of `tail`.
CentralDirectory zip64Directory(const ArchiveFile& archive, const std::string& tail,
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
    return {littleEndian(record, 48, 8), littleEndian(record, 40, 8), littleEndian(record, 32, 8)};
}

// The central directory that the end of central directory record declares, or, where one of
// its fields is at its maximum, the Zip64 end record; the record must end the file, followed
// only by its comment. The zip reader looks for the first header of the central directory
// from the recorded offset onwards, so a damaged header drops entries silently: comparing the
// counts exposes it.
CentralDirectory centralDirectoryOf(const ArchiveFile& archive) {
    std::size_t tailSize =
        std::size_t(std::min<std::uint64_t>(archive.size, 0xffff + kEndRecordBytes));
    std::string tail = readAt(archive, archive.size - tailSize, tailSize);
    for (std::size_t end = tailSize; end >= kEndRecordBytes; --end) {
        std::size_t start = end - kEndRecordBytes;
        if (tail.compare(start, 4, "PK\5\6") == 0 &&
            end + littleEndian(tail, start + 20, 2) == tailSize) {
            CentralDirectory directory{littleEndian(tail, start + 16, 4),
                                       littleEndian(tail, start + 12, 4),
                                       littleEndian(tail, start + 10, 2)};
            bool zip64 = directory.entries == 0xffff || directory.size == 0xffffffff ||
                         directory.offset == 0xffffffff;
            return zip64 ? zip64Directory(archive, tail, start) : directory;
        }
    }
    throw Failure(archive.path + ": no end of central directory record");
}

[[noreturn]] void damagedDirectory(const ArchiveFile& archive) {
    throw Failure(archive.path + ": damaged central directory");
}

// The local header offset of a central directory header (its fixed part, and its extra
// fields), from the Zip64 extended information field (0x0001) when the 32-bit field is at its
// maximum; in that field the sizes whose 32-bit fields are at their maximum come first.
std::uint64_t localHeaderOffset(const ArchiveFile& archive, const std::string& header,
                                const std::string& extra) {
    std::uint64_t offset = littleEndian(header, 42, 4);
    if (offset != 0xffffffff) return offset;
    std::size_t skipped = (littleEndian(header, 20, 4) == 0xffffffff ? 8 : 0) +
                          (littleEndian(header, 24, 4) == 0xffffffff ? 8 : 0);
    for (std::size_t field = 0; field + 4 <= extra.size();) {
        std::size_t size = littleEndian(extra, field + 2, 2);
        if (field + 4 + size > extra.size()) break;
        if (littleEndian(extra, field, 2) == 1 && skipped + 8 <= size) {
            return littleEndian(extra, field + 4 + skipped, 8);
        }
        field += 4 + size;
    }
    damagedDirectory(archive);
}

// Sequential reads of the central directory between `at` and `end`, served from one window of
// the archive at a time.
class DirectoryWindow {
  public:
    DirectoryWindow(const ArchiveFile& archive, std::uint64_t end) : archive_(archive), end_(end) {}

    // `size` bytes at `offset`, all of them before the directory's end.
    std::string read(std::uint64_t offset, std::size_t size) {
        if (offset < start_ || offset + size > start_ + bytes_.size()) {
            std::size_t wanted = std::size_t(
                std::min<std::uint64_t>(std::max(size, kDirectoryWindowBytes), end_ - offset));
            bytes_ = readAt(archive_, offset, wanted);
            start_ = offset;
        }
        return bytes_.substr(std::size_t(offset - start_), size);
    }

  private:
    const ArchiveFile& archive_;
    std::uint64_t end_;
    std::uint64_t start_ = 0;
    std::string bytes_;
};

// The local header offsets of every entry the central directory lists, in ascending order:
// the order in which the seekable zip reader returns the entries. The headers are read one by
// one, so that memory does not grow with the size the end record claims for the directory.
std::vector<std::uint64_t> localHeaderOffsets(const ArchiveFile& archive,
                                              const CentralDirectory& directory) {
    if (directory.offset > archive.size || directory.size > archive.size - directory.offset) {
        damagedDirectory(archive);
    }
    std::uint64_t at = directory.offset, end = directory.offset + directory.size;
    DirectoryWindow window(archive, end);
    std::vector<std::uint64_t> offsets;
    for (std::uint64_t entry = 0; entry < directory.entries; ++entry) {
        if (end - at < kCentralHeaderBytes) damagedDirectory(archive);
        std::string header = window.read(at, kCentralHeaderBytes);
        if (header.compare(0, 4, "PK\1\2") != 0) damagedDirectory(archive);
        std::uint64_t name = littleEndian(header, 28, 2), extra = littleEndian(header, 30, 2);
        std::uint64_t length = kCentralHeaderBytes + name + extra + littleEndian(header, 32, 2);
        if (end - at < length) damagedDirectory(archive);
        offsets.push_back(localHeaderOffset(archive, header,
                                            window.read(at + kCentralHeaderBytes + name, extra)));
        at += length;
    }
    std::sort(offsets.begin(), offsets.end());
    return offsets;
}

// An entry's name as its local header stores it, and whether it is marked UTF-8 (bit 11 of the
// general purpose flags).
struct StoredName {
    std::string bytes;
    bool utf8;
};

// The stored name of the entry whose local header is at `offset`: the header and the start of
// the name in one read, the rest of a longer name in a second.
StoredName storedNameAt(const ArchiveFile& archive, std::uint64_t offset) {
    std::size_t available = std::size_t(std::min<std::uint64_t>(
        kLocalHeaderBytes + kLocalNameGuessBytes, archive.size - std::min(offset, archive.size)));
    std::string header = readAt(archive, offset, std::max(available, kLocalHeaderBytes));
    if (header.compare(0, 4, "PK\3\4") != 0) {
        throw Failure(archive.path + ": damaged local header");
    }
    std::size_t length = std::size_t(littleEndian(header, 26, 2));
    bool utf8 = (littleEndian(header, 6, 2) & 0x800) != 0;
    if (kLocalHeaderBytes + length <= header.size()) {
        return {header.substr(kLocalHeaderBytes, length), utf8};
    }
    return {readAt(archive, offset + kLocalHeaderBytes, length), utf8};
}

// The stored names of the entries, in the order the zip reader returns them.
std::vector<StoredName> storedNames(const ArchiveFile& archive, const CentralDirectory& directory) {
    std::vector<StoredName> names;
    for (std::uint64_t offset : localHeaderOffsets(archive, directory)) {
        names.push_back(storedNameAt(archive, offset));
    }
    return names;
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

std::string withoutTrailingSlash(std::string name) {
    if (name.ends_with('/')) name.pop_back();
    return name;
}

// The zip reader converts a name marked UTF-8 to Normalization Form C; the entry gets back the
// name's bytes as stored, once they are known to be the same text as the name the reader made
// (canonically equivalent; the reader also ends a folder's name with "/"), which proves that
// the stored name is this entry's. Unmarked names are taken as bytes by the reader already.
void keepStoredName(archive_entry* entry, const StoredName& stored) {
    if (!stored.utf8) return;
    std::string read = archive_entry_pathname(entry);
    if (platform::nfc(withoutTrailingSlash(read)) !=
        platform::nfc(withoutTrailingSlash(stored.bytes))) {
        throw Failure(read + ": the name stored in the archive is another entry's");
    }
    archive_entry_copy_pathname(entry, stored.bytes.c_str());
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

[[noreturn]] void countMismatch(const std::string& archivePath, std::uint64_t declared,
                                std::uint64_t found) {
    throw Failure(archivePath + ": damaged central directory (" + std::to_string(declared) +
                  " entries declared, " + std::to_string(found) + " found)");
}

void extractZip(const std::string& archivePath, const std::string& destination) {
    // The reader converts names marked UTF-8 through the locale's character set.
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
        throw Failure("the C.UTF-8 locale is not available");
    }
    ArchiveFile archive = openArchive(archivePath);
    CentralDirectory directory = centralDirectoryOf(archive);
    std::vector<StoredName> names = storedNames(archive, directory);
    InDestination inDestination(destination);
    Reader reader = openReader(archive);
    Writer writer = openWriter(destination);
    std::uint64_t extracted = 0;
    archive_entry* entry = nullptr;
    for (int status; (status = archive_read_next_header(reader.get(), &entry)) != ARCHIVE_EOF;) {
        if (status != ARCHIVE_OK) fail(reader.get(), archivePath);
        if (extracted == names.size()) countMismatch(archivePath, directory.entries, extracted + 1);
        admit(entry);
        keepStoredName(entry, names[extracted]);
        std::string name = archive_entry_pathname(entry);
        if (archive_write_header(writer.get(), entry) != ARCHIVE_OK) fail(writer.get(), name);
        copyData(reader.get(), writer.get(), name);
        if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK) fail(writer.get(), name);
        ++extracted;
    }
    if (archive_write_close(writer.get()) != ARCHIVE_OK) fail(writer.get(), destination);
    if (extracted != directory.entries) countMismatch(archivePath, directory.entries, extracted);
}

}  // namespace ditto
