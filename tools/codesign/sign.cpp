/*
 * Signs a file in place by appending a block that holds a detached CMS signature. The key and
 * chain are loaded and matched first, then the file is read whole, any earlier signature is set
 * aside, and the remaining content is signed. Writing starts only once the new block is complete,
 * so a refusal up to that point leaves the file as it was. Failures leave as exceptions, and
 * OpenSSL objects are held by owners that release them on every path.
 */
#include "sign.h"

#include <openssl/cms.h>
#include <openssl/err.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string_view>

#include "platform/codesign/signature_format.h"
#include "platform/files.h"
#include "platform/openssl_owned.h"
#include "platform/private_key.h"
#include "platform/system_errors.h"

namespace codesign_tool {
namespace {

template <typename T>
using Owned = platform::OpenSslOwned<T>;

// A detached DER SignedData over `content`, SHA-256, carrying the signer's certificate and
// `issuers`. It has no signed attributes (no signing time): with an RSA key the same content,
// key and chain give the same bytes, so a rebuilt bundle is byte for byte the one before.
std::string cmsSignature(std::string_view content, X509* signer, EVP_PKEY* key,
                         STACK_OF(X509) * issuers) {
    // CMS_BINARY keeps line endings as they are in the digest; CMS_PARTIAL holds the structure
    // open until CMS_final, so the signer can be added with an explicit digest.
    constexpr unsigned kFlags = CMS_DETACHED | CMS_BINARY | CMS_PARTIAL | CMS_NOATTR;
    Owned<CMS_ContentInfo> cms(CMS_sign(nullptr, nullptr, issuers, nullptr, kFlags));
    Owned<BIO> data(BIO_new_mem_buf(content.data(), int(content.size())));
    unsigned char* encoding = nullptr;
    int length = -1;
    if (cms && data && CMS_add1_signer(cms.get(), signer, key, EVP_sha256(), kFlags) &&
        CMS_final(cms.get(), data.get(), nullptr, kFlags) == 1) {
        // With a null pointer passed in, OpenSSL allocates the buffer, which the owner below takes
        // over; after a failure it stays null and length stays -1.
        length = i2d_CMS_ContentInfo(cms.get(), &encoding);
    }
    Owned<unsigned char> der(encoding);
    ERR_clear_error();
    if (length <= 0) throw ToolError("the signature could not be made");
    return std::string(reinterpret_cast<char*>(der.get()), std::size_t(length));
}

// The content an earlier signature covered, or the whole file when it carries none.
std::string_view unsignedContent(std::string_view bytes, const std::string& path) {
    if (auto parts = platform::codesign::splitSignedFile(bytes)) return parts->content;
    // Signing on would bury the damaged block inside the signed content.
    if (platform::codesign::endsWithSignatureMagic(bytes)) {
        throw ToolError(path + ": carries a damaged signature");
    }
    return bytes;
}

platform::Descriptor openRegularForUpdate(const std::string& path) {
    auto file = platform::openRegularFile(path, {.writable = true});
    if (!file) throw ToolError(path + ": not a regular file");
    return std::move(*file);
}

void writeAt(const platform::Descriptor& file, std::string_view bytes, off_t offset,
             const std::string& path) {
    // pwrite may take fewer bytes than asked, so each pass goes on from where the last stopped.
    while (!bytes.empty()) {
        ssize_t put = ::pwrite(file.get(), bytes.data(), bytes.size(), offset);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) platform::throwErrno(path);
        bytes.remove_prefix(std::size_t(put));
        offset += put;
    }
}

}  // namespace

void signFile(const Identity& identity, const std::string& path) {
    Owned<EVP_PKEY> key = platform::loadPrivateKey(identity.key);
    Owned<STACK_OF(X509)> issuers = platform::loadCertificateChain(identity.chain);
    // Shifting moves ownership of the first certificate out of the stack, leaving the issuers
    // alone; CMS_add1_signer adds the signer's certificate itself.
    Owned<X509> signer(sk_X509_shift(issuers.get()));
    if (X509_check_private_key(signer.get(), key.get()) != 1) {
        ERR_clear_error();
        throw ToolError(identity.key.location + ": not the key of the first certificate in " +
                        identity.chain);
    }
    platform::Descriptor file = openRegularForUpdate(path);
    std::string bytes = platform::readUpTo(file, platform::codesign::kSignedFileLimit, path);
    if (bytes.size() > platform::codesign::kSignedFileLimit) {
        throw ToolError(path + ": too large to sign");
    }
    // This is a view into bytes, which must stay alive and unchanged until the last use of
    // content.
    std::string_view content = unsignedContent(bytes, path);
    std::string block = platform::codesign::signatureBlock(
        cmsSignature(content, signer.get(), key.get(), issuers.get()));
    writeAt(file, block, off_t(content.size()), path);
    // A shorter block would leave the old one's tail: with 1000 content bytes, replacing a
    // 2500-byte block by 2000 cuts the file from 3500 to 3000.
    if (::ftruncate(file.get(), off_t(content.size() + block.size())) != 0) {
        platform::throwErrno(path);
    }
}

}  // namespace codesign_tool
