// SHA-256 over OpenSSL's EVP interface, whole or streamed.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace platform {

using Digest = std::array<std::uint8_t, 32>;

class Sha256 {
  public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(std::span<const std::uint8_t> bytes);
    void update(std::string_view bytes);
    Digest finish();

  private:
    struct Context;
    std::unique_ptr<Context> context_;
};

Digest sha256(std::span<const std::uint8_t> bytes);
Digest sha256(std::string_view bytes);

// Lower-case hexadecimal, two digits per byte, no separator.
std::string hexLower(std::span<const std::uint8_t> bytes);

// Reads the open descriptor to its end in chunks of `kHashChunkBytes` bytes and hashes what
// it read. With `copyTo` (an open descriptor, not -1), each chunk is also written there as
// it is hashed, so that the copy holds exactly the bytes digested. Read and write errors
// throw std::system_error.
struct StreamDigest {
    Digest digest;
    std::int64_t size = 0;
};
constexpr std::size_t kHashChunkBytes = 1 << 20;
StreamDigest sha256OfDescriptor(int fd, int copyTo = -1);

// The same for a regular file of `sizeWhenOpened` bytes (its fstat after opening), without a
// copy: a read shorter than asked that brings the total to that size ends the file, as the
// read after it, which would return nothing, would say. A file that grew meanwhile is read on
// to its end.
StreamDigest sha256OfRegularFile(int fd, std::int64_t sizeWhenOpened);

}  // namespace platform
