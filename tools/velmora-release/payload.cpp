#include "payload.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <set>

#include "format/release_format.h"
#include "options.h"
#include "platform/files.h"
#include "platform/system_errors.h"
#include "platform/unicode.h"
#include "printable.h"
#include "release/verifier.h"
#include "release_tree.h"

namespace velmora_release {
namespace {

// Every entry carries this modification time: 1980-01-01 00:00:00 UTC, the earliest an
// MS-DOS time field can hold, so that the DOS field and the Unix timestamp agree.
constexpr std::time_t kEntryTime = 315532800;
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
constexpr mode_t kEnvelopePermissions = 0644;
constexpr mode_t kExtensionPermissions = 0755;
const std::string kEnvelopeName = format::kEnvelopeFile;
const std::string kExtensionFolder = std::string(format::kPayloadExtension) + "/";

// The writer renders the MS-DOS time in local time and marks names as UTF-8 by the locale's
// character set; both are fixed here so that no machine's settings reach the bytes.
void fixTimeZoneAndCharacterSet() {
    if (::setenv("TZ", "UTC0", 1) != 0) platform::throwErrno("TZ");
    ::tzset();
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
        throw ToolError("the C.UTF-8 locale is not available");
    }
}

// A regular file opened for packing, with what its entry records.
struct SourceFile {
    std::string path;
    platform::Descriptor file;
    std::int64_t size = 0;
    mode_t permissions = 0;
};

SourceFile openSource(const std::string& path) {
    auto file = platform::openRegularFile(path);
    if (!file) throw ToolError(path + ": not a regular file");
    SourceFile source{path, std::move(*file)};
    struct stat attributes = platform::attributesOf(source.file, path);
    source.size = attributes.st_size;
    source.permissions = attributes.st_mode & 0777;
    return source;
}

// A file made beside `finalPath` and renamed onto it by commit(); removed when dropped
// uncommitted, so that a failure leaves no half-written payload behind.
class PendingFile {
  public:
    explicit PendingFile(const std::string& finalPath)
        : finalPath_(finalPath), path_(finalPath + ".partial-XXXXXX") {
        file_ = platform::Descriptor(::mkostemp(path_.data(), O_CLOEXEC));
        if (!file_) platform::throwErrno(path_);
        mode_t mask = ::umask(0);
        ::umask(mask);
        if (::fchmod(file_.get(), 0666 & ~mask) != 0) fail();
    }
    ~PendingFile() {
        if (!committed_) ::unlink(path_.c_str());
    }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    int descriptor() const { return file_.get(); }

    void commit() {
        if (::fsync(file_.get()) != 0) fail();
        if (::rename(path_.c_str(), finalPath_.c_str()) != 0) platform::throwErrno(finalPath_);
        committed_ = true;
    }

  private:
    [[noreturn]] void fail() const { platform::throwErrno(path_); }

    std::string finalPath_;
    std::string path_;
    platform::Descriptor file_;
    bool committed_ = false;
};

// A zip written entry by entry: file contents are streamed in bounded chunks, and every
// header carries only what the caller fixes (name, type, permissions, time, owner 0).
class ZipWriter {
  public:
    ZipWriter(int fd, const std::string& path) : path_(path), buffer_(kChunkBytes) {
        archive* zip = archive_.get();
        if (!zip || archive_write_set_format_zip(zip) != ARCHIVE_OK ||
            archive_write_set_options(zip, "zip:compression=deflate,zip:compression-level=6") !=
                ARCHIVE_OK ||
            archive_write_set_bytes_in_last_block(zip, 1) != ARCHIVE_OK ||
            archive_write_open_fd(zip, fd) != ARCHIVE_OK) {
            fail();
        }
    }

    void addFolder(const std::string& name, mode_t permissions) {
        auto entry = newEntry(name, AE_IFDIR, permissions);
        writeHeader(entry.get());
    }

    void addFile(const std::string& name, mode_t permissions, const SourceFile& source) {
        auto entry = newEntry(name, AE_IFREG, permissions);
        archive_entry_set_size(entry.get(), source.size);
        writeHeader(entry.get());
        std::int64_t copied = 0;
        while (std::size_t got = readChunk(source)) {
            if (archive_write_data(archive_.get(), buffer_.data(), got) < 0) fail();
            copied += std::int64_t(got);
        }
        if (copied != source.size) throw ToolError(source.path + ": changed while being packed");
    }

    void finish() {
        if (archive_write_close(archive_.get()) != ARCHIVE_OK) fail();
    }

  private:
    using Entry = std::unique_ptr<archive_entry, decltype(&archive_entry_free)>;

    static Entry newEntry(const std::string& name, mode_t type, mode_t permissions) {
        Entry entry(archive_entry_new(), &archive_entry_free);
        if (!entry) throw std::bad_alloc();
        archive_entry_set_pathname(entry.get(), name.c_str());
        archive_entry_set_filetype(entry.get(), type);
        archive_entry_set_perm(entry.get(), permissions & 0777);
        archive_entry_set_mtime(entry.get(), kEntryTime, 0);
        archive_entry_set_uid(entry.get(), 0);
        archive_entry_set_gid(entry.get(), 0);
        return entry;
    }

    void writeHeader(archive_entry* entry) {
        if (archive_write_header(archive_.get(), entry) != ARCHIVE_OK) fail();
    }

    std::size_t readChunk(const SourceFile& source) {
        for (;;) {
            ssize_t got = ::read(source.file.get(), buffer_.data(), buffer_.size());
            if (got >= 0) return std::size_t(got);
            if (errno != EINTR) platform::throwErrno(source.path);
        }
    }

    [[noreturn]] void fail() const {
        const char* message = archive_.get() ? archive_error_string(archive_.get()) : nullptr;
        throw ToolError(path_ + ": " + (message ? message : "the zip writer failed"));
    }

    std::unique_ptr<archive, decltype(&archive_write_free)> archive_{archive_write_new(),
                                                                     &archive_write_free};
    std::string path_;
    std::vector<char> buffer_;
};

// `folder` without trailing "/": its last name is the one folder at the top of an archive of
// it.
std::string withoutTrailingSlashes(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

std::string lastName(const std::string& folder) {
    std::string name = folder.substr(folder.rfind('/') + 1);
    if (name.empty() || name == "." || name == "..") {
        throw ToolError(folder + ": name the folder itself to archive it");
    }
    return name;
}

// Every entry of `tree` under the folder `top` of the zip.
void addTree(ZipWriter& zip, const std::string& top, const std::vector<TreeEntry>& tree) {
    for (const TreeEntry& entry : tree) {
        std::string name = top + entry.relative;
        if (entry.folder) {
            zip.addFolder(name + "/", platform::statNoFollow(entry.path).st_mode);
        } else {
            SourceFile source = openSource(entry.path);
            zip.addFile(name, source.permissions, source);
        }
    }
}

// What `payload` is given: the release folder, its envelope and the zip to write.
struct PayloadPaths {
    std::string root;
    std::string envelope;
    std::string out;
};

PayloadPaths payloadPaths(const std::vector<std::string>& arguments) {
    Options options(arguments, {"--root", "--envelope", "--out"}, {});
    const std::string& out = options.required("--out");
    return {options.required("--root"), options.required("--envelope"), out};
}

// The verifier's failure line for `error`, without its line break.
std::string verifierLine(const std::exception& error) {
    std::string line = release::failureLine(error);
    line.pop_back();
    return line;
}

// The verifier reports an unlisted file without its name; the release engineer needs it. The
// first file of the folder, in path order, whose path the inventory does not list, paths
// compared in their composed form as the verifier compares them ("" when every file is listed).
std::string firstUnlistedFile(const std::string& root, const release::Manifest& manifest) {
    std::set<std::string> listed;
    for (const platform::Json& entry : manifest.files) {
        if (entry.is_object() && entry.contains("path") && entry["path"].is_string()) {
            listed.insert(platform::nfc(entry["path"].get<std::string>()));
        }
    }
    for (const TreeEntry& entry : releaseTree(root)) {
        if (!entry.folder && !listed.contains(platform::nfc(entry.relative))) {
            return " (" + printable(entry.relative) + " is not in the inventory)";
        }
    }
    return "";
}

// The envelope proven with the build's current release key and the folder compared with its
// inventory by the verifier's own code, as the build's proof and the installer will: for a
// customer release with the helper's Developer ID signature of the manifest's team.
void verifyAgainstEnvelope(const PayloadPaths& paths) {
    release::Manifest manifest = [&] {
        try {
            return release::provenManifest(paths.envelope, release::AcceptedKeys::kCurrent, {});
        } catch (const std::exception& error) {
            throw ToolError("payload: --envelope " + paths.envelope +
                            " is not a release envelope signed with this build's current release "
                            "key (VELMORA_RELEASE_PUBLIC_KEY): " +
                            verifierLine(error));
        }
    }();
    try {
        release::checkReleaseFolder(release::releaseRoot(paths.root), manifest);
    } catch (const std::exception& error) {
        throw ToolError("payload: the folder does not match the envelope: " + verifierLine(error) +
                        firstUnlistedFile(paths.root, manifest) +
                        "; pack the folder that was signed, or make its manifest again and have "
                        "it signed");
    }
}

std::string pack(const PayloadPaths& paths) {
    std::vector<TreeEntry> tree = releaseTree(paths.root);
    SourceFile envelope = openSource(paths.envelope);
    fixTimeZoneAndCharacterSet();

    PendingFile pending(paths.out);
    ZipWriter zip(pending.descriptor(), paths.out);
    zip.addFile(kEnvelopeName, kEnvelopePermissions, envelope);
    zip.addFolder(kExtensionFolder, kExtensionPermissions);
    addTree(zip, kExtensionFolder, tree);
    zip.finish();
    pending.commit();
    return "";
}

}  // namespace

std::string payloadCommand(const std::vector<std::string>& arguments) {
    PayloadPaths paths = payloadPaths(arguments);
    verifyAgainstEnvelope(paths);
    return pack(paths);
}

std::string payloadWithoutCheck(const std::vector<std::string>& arguments) {
    return pack(payloadPaths(arguments));
}

std::string archiveCommand(const std::vector<std::string>& arguments) {
    Options options(arguments, {"--folder", "--out"}, {});
    std::string folder = withoutTrailingSlashes(options.required("--folder"));
    const std::string& out = options.required("--out");
    std::string top = lastName(folder) + "/";
    // The folder itself, not a link to one: the archive holds what is there, as its entries do.
    mode_t permissions = platform::statNoFollow(folder).st_mode;
    if (!S_ISDIR(permissions)) throw ToolError(folder + ": not a folder");
    std::vector<TreeEntry> tree = releaseTree(folder);
    fixTimeZoneAndCharacterSet();

    PendingFile pending(out);
    ZipWriter zip(pending.descriptor(), out);
    zip.addFolder(top, permissions);
    addTree(zip, top, tree);
    zip.finish();
    pending.commit();
    return "";
}

}  // namespace velmora_release
