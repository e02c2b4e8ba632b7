/*
 * Computes SHA-256 digests over OpenSSL, for bytes in memory and for open descriptors. A hasher is
 * set up by its constructor, fed by any number of updates and closed by one finish; the one-shot
 * and descriptor functions all run that sequence on a hasher of their own. Failures of the library
 * throw std::runtime_error, failed reads and writes go through throwErrno.
 */
#include "platform/sha256.h"

#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "platform/crypto_library.h"
#include "platform/files.h"
#include "platform/system_errors.h"

namespace platform {

struct Sha256::Context {
    EVP_MD_CTX* md = nullptr;
    ~Context() { EVP_MD_CTX_free(md); }
};

// The context is held by a member already built when the body runs, so it is freed even if the
// set-up below throws.
Sha256::Sha256() : context_(std::make_unique<Context>()) {
    initCryptoLibrary();
    context_->md = EVP_MD_CTX_new();
    if (context_->md == nullptr || EVP_DigestInit_ex(context_->md, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 initialisation failed");
    }
}

// Defined here because destroying the context needs its complete type, which only this file has.
Sha256::~Sha256() = default;

void Sha256::update(std::span<const std::uint8_t> bytes) {
    if (EVP_DigestUpdate(context_->md, bytes.data(), bytes.size()) != 1) {
        throw std::runtime_error("SHA-256 update failed");
    }
}

void Sha256::update(std::string_view bytes) {
    update({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// Ends the hasher's use: OpenSSL takes no further updates on a finalised context until it is
// initialised again.
Digest Sha256::finish() {
    Digest digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context_->md, digest.data(), &length) != 1 || length != digest.size()) {
        throw std::runtime_error("SHA-256 finalisation failed");
    }
    return digest;
}

Digest sha256(std::span<const std::uint8_t> bytes) {
    Sha256 hasher;
    hasher.update(bytes);
    return hasher.finish();
}

Digest sha256(std::string_view bytes) {
    Sha256 hasher;
    hasher.update(bytes);
    return hasher.finish();
}

std::string hexLower(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t byte : bytes) {
        // The high half comes first: 0xaf gives "a", then "f".
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0x0f]);
    }
    return text;
}

namespace {

// Reads and hashes to the end, or until a short read brings the total to `knownSize` (-1: no
// size known).
StreamDigest hashStream(int fd, int copyTo, std::int64_t knownSize) {
    // One chunk buffer per thread, allocated once and never cleared: hashing many small
    // files must not pay for a fresh mebibyte each time.
    static thread_local std::unique_ptr<std::uint8_t[]> chunk(new std::uint8_t[kHashChunkBytes]);
    Sha256 hasher;
    StreamDigest result;
    for (;;) {
        ssize_t got = ::read(fd, chunk.get(), kHashChunkBytes);
        if (got < 0) {
            // A signal interrupted the read before any data arrived, so it is simply tried again.
            if (errno == EINTR) continue;
            throwErrno("read");
        }
        if (got == 0) break;
        hasher.update({chunk.get(), static_cast<std::size_t>(got)});
        std::string_view bytes(reinterpret_cast<const char*>(chunk.get()),
                               static_cast<std::size_t>(got));
        if (copyTo >= 0 && !writeWhole(copyTo, bytes)) throwErrno("write");
        result.size += got;
        // Saves the extra read that would only report the end: a 100-byte file of known size 100
        // stops after one read. A full chunk, or a total that differs from the known size, keeps
        // reading until read returns 0.
        if (static_cast<std::size_t>(got) < kHashChunkBytes && result.size == knownSize) break;
    }
    result.digest = hasher.finish();
    return result;
}

}  // namespace

StreamDigest sha256OfDescriptor(int fd, int copyTo) {
    return hashStream(fd, copyTo, -1);
}

StreamDigest sha256OfRegularFile(int fd, std::int64_t sizeWhenOpened) {
    return hashStream(fd, -1, sizeWhenOpened);
}

}  // namespace platform
