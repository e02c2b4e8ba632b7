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

// Reads the open descriptor to its end in chunks of `chunkBytes` bytes and hashes what it
// read. Read errors throw std::system_error.
struct StreamDigest {
    Digest digest;
    std::int64_t size = 0;
};
constexpr std::size_t kHashChunkBytes = 1 << 20;
StreamDigest sha256OfDescriptor(int fd);

}  // namespace platform
