/*
 * Reports what a release envelope says and whether its signature verifies. The envelope comes from
 * a bare JSON file, from a payload zip, or from a payload zip nested in an installer zip, which is
 * streamed out of the outer one without unpacking to disk. The envelope is JSON that carries the
 * manifest as text in payload_json; that text is parsed for display, and the same unparsed text is
 * what the signature is checked against. A signature that fails does not suppress the report: it
 * is printed first, and the command then throws.
 */
#include "inspect.h"

#include <archive.h>
#include <archive_entry.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <iostream>
#include <limits>
#include <memory>
#include <optional>

#include "format/release_format.h"
#include "options.h"
#include "platform/crypto_library.h"
#include "platform/files.h"
#include "platform/json.h"
#include "platform/openssl_owned.h"
#include "platform/release_keys.h"
#include "printable.h"
#include "release/envelope.h"

namespace velmora_release {
namespace {

using platform::Json;

const std::string kEnvelopeEntryName = format::kEnvelopeFile;
// Compared with an entry's whole path, so a payload stored elsewhere in the archive is not found.
const std::string kPayloadEntry = std::string(format::kBundle) + "/" + format::kBundleContents +
                                  "/" + format::kBundleResources + "/" + format::kPayloadFile;
constexpr std::size_t kReadChunkBytes = std::size_t{1} << 16;

// What was read from FILE: the kind of file and the envelope's bytes.
struct Found {
    // "payload", "installer archive" or "envelope", as printed on the report's first line.
    std::string kind;
    std::string envelope;
};

using Archive = std::unique_ptr<archive, decltype(&archive_read_free)>;

// A zip read entry by entry, from a descriptor or from the current entry of another zip.
class ZipReader {
  public:
    // When a constructor throws through fail(), `archive_` is already a complete member, so the
    // libarchive handle is still freed.
    ZipReader(const platform::Descriptor& file, const std::string& name) : name_(name) {
        if (!archive_ || archive_read_support_format_zip(archive_.get()) != ARCHIVE_OK ||
            archive_read_open_fd(archive_.get(), file.get(), kReadChunkBytes) != ARCHIVE_OK) {
            fail();
        }
    }

    // The zip held in the current entry of `outer`, read as it streams out of it.
    ZipReader(ZipReader& outer, const std::string& name) : name_(name), outer_(&outer) {
        // libarchive keeps `this` for its callback, so the object must stay at its address once
        // built. `outer` must outlive it and must not move to another entry while this zip is
        // being read. No seek callback is given, so the inner zip is read from front to back.
        if (!archive_ || archive_read_support_format_zip(archive_.get()) != ARCHIVE_OK ||
            archive_read_open(archive_.get(), this, nullptr, &ZipReader::readOuter, nullptr) !=
                ARCHIVE_OK) {
            fail();
        }
    }

    // Moves to the first regular file among the entries still ahead that is named one of
    // `names`; its name, or nullopt when none is.
    std::optional<std::string> find(const std::vector<std::string>& names) {
        // The search goes forward and does not rewind. When several names are asked for, the entry
        // that comes first in the archive wins, whatever the order of `names`. On success the
        // reader stays on that entry, ready for read() or for a nested ZipReader.
        archive_entry* entry = nullptr;
        for (;;) {
            int status = archive_read_next_header(archive_.get(), &entry);
            if (status == ARCHIVE_EOF) return std::nullopt;
            // Warnings from libarchive are refused too, since ARCHIVE_OK is the one status that
            // goes on.
            if (status != ARCHIVE_OK) fail();
            const char* path = archive_entry_pathname(entry);
            // Entries without a usable name are passed over, as are folders and links.
            if (path == nullptr || archive_entry_filetype(entry) != AE_IFREG) continue;
            for (const std::string& name : names) {
                if (name == path) return name;
            }
        }
    }

    // The current entry's bytes, refused when more than `limit`.
    std::string read(std::size_t limit) {
        std::string bytes;
        char chunk[kReadChunkBytes];
        for (;;) {
            la_ssize_t got = archive_read_data(archive_.get(), chunk, sizeof chunk);
            if (got < 0) fail();
            if (got == 0) return bytes;
            bytes.append(chunk, std::size_t(got));
            // The bytes actually unpacked are counted, not a size the zip declares. At most one
            // chunk of 65,536 bytes beyond the limit is held before the refusal, and an entry of
            // exactly `limit` bytes passes.
            if (bytes.size() > limit) {
                throw ToolError(name_ + ": its " + kEnvelopeEntryName + " is larger than " +
                                std::to_string(limit) + " bytes");
            }
        }
    }

  private:
    // Feeds the inner zip from the outer zip's current entry. The block handed out must remain
    // valid until the next call, which is why it is a member and not a local array.
    static la_ssize_t readOuter(archive*, void* self, const void** buffer) {
        auto* reader = static_cast<ZipReader*>(self);
        la_ssize_t got = archive_read_data(reader->outer_->archive_.get(), reader->chunk_,
                                           sizeof reader->chunk_);
        *buffer = reader->chunk_;
        // Both sides use the same convention, a positive count, 0 at the end and a negative value
        // on failure, so the result passes through unchanged.
        return got;
    }

    [[noreturn]] void fail() const {
        // The handle is null when its allocation failed, and libarchive may have no message; both
        // cases fall back to the fixed text.
        const char* message = archive_ ? archive_error_string(archive_.get()) : nullptr;
        throw ToolError(name_ + ": not a readable zip archive: " +
                        printable(message ? message : "the zip reader failed"));
    }

    Archive archive_{archive_read_new(), &archive_read_free};
    std::string name_;
    // Null for a zip read from a descriptor; readOuter, which follows it, is registered by the
    // nested constructor alone.
    ZipReader* outer_ = nullptr;
    char chunk_[kReadChunkBytes];
};

// The envelope of a payload, or of the payload inside an installer archive.
Found envelopeOfZip(const std::string& path) {
    // Opened afresh, so that the zip is read from its first byte whatever the caller has read.
    auto file = platform::openRegularFile(path, {.followLink = true});
    if (!file) throw ToolError(path + ": not a regular file");
    ZipReader zip(*file, path);
    // An empty result equals neither name and falls through to the refusal at the end.
    auto found = zip.find({kEnvelopeEntryName, kPayloadEntry});
    if (found == kEnvelopeEntryName) return {"payload", zip.read(format::kEnvelopeLimit)};
    if (found == kPayloadEntry) {
        // `zip` still stands on the payload's entry, whose data this reader consumes. The combined
        // name lets an error tell the inner zip from the outer one.
        ZipReader payload(zip, path + " (" + kPayloadEntry + ")");
        if (payload.find({kEnvelopeEntryName})) {
            return {"installer archive", payload.read(format::kEnvelopeLimit)};
        }
    }
    throw ToolError(path + ": neither a payload nor an installer archive: it holds no " +
                    kEnvelopeEntryName + ", nor an installer's " + kPayloadEntry + " holding one");
}

Found envelopeOf(const std::string& path) {
    auto file = platform::openRegularFile(path, {.followLink = true});
    if (!file) throw ToolError(path + ": not a regular file");
    // The first two bytes (readUpTo reads one more than its limit): a zip starts with "PK".
    if (platform::readUpTo(*file, 1, path) == "PK") return envelopeOfZip(path);
    // Whatever does not start as a zip is taken for a bare envelope, even a file shorter than two
    // bytes; jsonObject then decides whether it is one.
    return {"envelope", platform::readFileUpTo(path, format::kEnvelopeLimit, {.followLink = true})};
}

Json jsonObject(std::string_view text, const std::string& what) {
    try {
        Json parsed = platform::parseJsonDocument(text);
        // Valid JSON of another kind, such as `[]`, leaves the try block and gets the same refusal
        // as text that does not parse.
        if (parsed.is_object()) return parsed;
    } catch (const Json::exception&) {
    }
    throw ToolError(what + " is not a JSON object");
}

// A member as a line shows it: text made printable, other values as their JSON.
std::string shown(const Json& object, const char* name) {
    auto found = object.find(name);
    if (found == object.end()) return "(none)";
    if (found->is_string()) return printable(found->get_ref<const std::string&>());
    return printable(found->dump());
}

// The inventory's total of bytes, when every entry lists a whole number of them.
std::string totalBytes(const Json& files) {
    std::uint64_t total = 0;
    for (const Json& entry : files) {
        // For an entry that is not an object, end() stands for "not found", so the next test
        // covers both cases.
        auto bytes = entry.is_object() ? entry.find("bytes") : entry.end();
        // A negative or fractional count, such as -1 or 1.5, makes the whole total unknown rather
        // than being skipped.
        if (bytes == entry.end() || !bytes->is_number_unsigned()) return "(unknown)";
        auto value = bytes->get<std::uint64_t>();
        // Compared before adding, because the sum would wrap: with `total` 5 below the maximum, a
        // value of 6 exceeds the 5 left and gives "(unknown)". An empty list totals 0.
        if (value > std::numeric_limits<std::uint64_t>::max() - total) return "(unknown)";
        total += value;
    }
    return std::to_string(total);
}

// The SubjectPublicKeyInfo DER of the RSA public key in a PEM file.
std::vector<std::uint8_t> publicKeyDer(const std::string& path) {
    platform::initCryptoLibrary();
    std::string pem = readWholeFile(path);
    platform::OpenSslOwned<BIO> bio(BIO_new_mem_buf(pem.data(), int(pem.size())));
    platform::OpenSslOwned<EVP_PKEY> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    // A failed PEM read leaves entries in OpenSSL's error queue, where a later call's error
    // handling could take them for its own.
    ERR_clear_error();
    unsigned char* encoding = nullptr;
    // Given a null pointer, i2d_PUBKEY allocates the buffer itself. `der` takes ownership of it
    // before the length is tested, so the throw does not leak it.
    int length = key ? i2d_PUBKEY(key.get(), &encoding) : 0;
    platform::OpenSslOwned<unsigned char> der(encoding);
    if (length <= 0) throw ToolError("--key " + path + ": not a public key in PEM form");
    return {der.get(), der.get() + length};
}

bool verifies(const platform::ReleaseKey& key, const std::string& payload, const Json& envelope) {
    auto signature = envelope.find("signature");
    if (signature == envelope.end() || !signature->is_string()) return false;
    try {
        // proveSignature reports a failure by throwing, which becomes false here; a missing or
        // non-text signature gives false without reaching it.
        release::proveSignature({&key, payload, signature->get<std::string>()});
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The signature's line, and the refusal that ends the run when it did not verify.
struct SignatureState {
    std::string line;
    // Empty when the signature verified; otherwise inspectCommand throws it after printing the
    // report.
    std::optional<std::string> refusal;
};

SignatureState signatureState(const Json& envelope, const std::string& payload,
                              const std::optional<std::string>& keyPath) {
    std::string with;
    std::optional<platform::ReleaseKey> key;
    // Declared outside the branch, so that the encoding still exists when `verifies` uses the key
    // built from it.
    std::vector<std::uint8_t> der;
    if (keyPath) {
        // With --key the envelope's key_id plays no part in choosing the key.
        der = publicKeyDer(*keyPath);
        key = platform::ReleaseKey{"", der, false};
        with = "--key " + printable(*keyPath);
    } else {
        auto id = envelope.find("key_id");
        // The key_id can only select among the keys findReleaseKey knows. When it is absent, not
        // text or unknown, no signature check is attempted.
        const platform::ReleaseKey* trusted =
            id != envelope.end() && id->is_string()
                ? platform::findReleaseKey(id->get_ref<const std::string&>())
                : nullptr;
        if (trusted == nullptr) {
            return {"key not trusted by this build",
                    "its key_id names no release key this build trusts"};
        }
        key = *trusted;
        with = trusted->current ? "the build's current release key"
                                : "a previous release key of the build";
    }
    if (verifies(*key, payload, envelope)) return {"verified with " + with, std::nullopt};
    return {"does not verify with " + with, "its signature does not verify with " + with};
}

}  // namespace

std::string inspectCommand(const std::vector<std::string>& arguments) {
    if (arguments.empty()) throw ToolError("inspect needs the FILE to inspect");
    const std::string& path = arguments[0];
    Options options({arguments.begin() + 1, arguments.end()}, {"--key"}, {});
    Found found = envelopeOf(path);
    Json envelope = jsonObject(found.envelope, path + ": the release envelope");
    auto payload = envelope.find("payload_json");
    if (payload == envelope.end() || !payload->is_string()) {
        throw ToolError(path + ": the release envelope has no payload_json text");
    }
    // A reference into `envelope`, which must stay alive and unchanged while this text is in use.
    const std::string& payloadText = payload->get_ref<const std::string&>();
    Json manifest = jsonObject(payloadText, path + ": the envelope's payload_json");
    auto files = manifest.find("files");
    // A missing or malformed inventory is no refusal; its count and total are shown as
    // "(unknown)".
    bool listed = files != manifest.end() && files->is_array();
    // An unusable --key file throws here, before anything is shown, whereas a signature that does
    // not verify comes back as `refusal`.
    SignatureState signature = signatureState(envelope, payloadText, options.optional("--key"));

    std::string report = "kind: " + found.kind + "\nkey_id: " + shown(envelope, "key_id") +
                         "\nversion: " + shown(manifest, "version") +
                         "\nchannel: " + shown(manifest, "channel") +
                         "\nteam: " + shown(manifest, "apple_team_id") +
                         "\nhelper_version: " + shown(manifest, "helper_version") +
                         "\nhelper_abi: " + shown(manifest, "helper_abi") +
                         "\nfiles: " + (listed ? std::to_string(files->size()) : "(unknown)") +
                         "\nbytes: " + (listed ? totalBytes(*files) : "(unknown)") +
                         "\nsignature: " + signature.line + "\n";
    if (!signature.refusal) return report;
    // The fields are shown all the same; the status tells scripts that the signature failed.
    std::cout << report << std::flush;
    // Throwing instead of returning also keeps runTool from printing the report a second time.
    throw ToolError("inspect: " + path + ": " + *signature.refusal);
}

}  // namespace velmora_release
