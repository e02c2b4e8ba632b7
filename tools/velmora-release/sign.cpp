/*
 * Builds a signed JSON envelope around a payload file. The command loads an RSA key, takes the key
 * id from the options or derives it from the public half, signs a fixed prefix plus the payload,
 * and returns the result as text ending in a newline. Failures in the key and signing steps here
 * surface as ToolError.
 */
#include "sign.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>

#include "format/release_format.h"
#include "options.h"
#include "platform/base64.h"
#include "platform/crypto_library.h"
#include "platform/json.h"
#include "platform/openssl_owned.h"
#include "platform/private_key.h"
#include "platform/sha256.h"

namespace velmora_release {
namespace {

using PrivateKey = platform::OpenSslOwned<EVP_PKEY>;

// A PEM file or a key on a token; only RSA signs a release.
PrivateKey loadRsaKey(const platform::KeyLocation& location) {
    PrivateKey key = platform::loadPrivateKey(location);
    // A key restricted to PSS has a different base id, so it is refused too.
    if (EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) {
        throw ToolError(location.location + ": not an RSA private key");
    }
    return key;
}

std::string keyIdOf(EVP_PKEY* key) {
    unsigned char* encoding = nullptr;
    int length = i2d_PUBKEY(key, &encoding);
    // i2d_PUBKEY allocates the buffer when given a null pointer; owning it before the length check
    // frees it on the throwing path as well.
    platform::OpenSslOwned<unsigned char> der(encoding);
    if (length <= 0) throw ToolError("cannot encode the public key");
    return platform::hexLower(platform::sha256({der.get(), static_cast<std::size_t>(length)}));
}

std::vector<std::uint8_t> signSha256(EVP_PKEY* key, const std::string& message) {
    platform::OpenSslOwned<EVP_MD_CTX> context(EVP_MD_CTX_new());
    // Belongs to the digest context, so it must not be freed separately.
    EVP_PKEY_CTX* keyContext = nullptr;
    std::size_t length = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(message.data());
    if (!context ||
        EVP_DigestSignInit(context.get(), &keyContext, EVP_sha256(), nullptr, key) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(keyContext, RSA_PKCS1_PADDING) != 1 ||
        EVP_DigestSign(context.get(), nullptr, &length, bytes, message.size()) != 1) {
        throw ToolError("signing failed");
    }
    std::vector<std::uint8_t> signature(length);
    if (EVP_DigestSign(context.get(), signature.data(), &length, bytes, message.size()) != 1) {
        throw ToolError("signing failed");
    }
    signature.resize(length);
    return signature;
}

}  // namespace

std::string signCommand(const std::vector<std::string>& arguments) {
    platform::initCryptoLibrary();
    Options options(arguments, {"--payload", "--key", "--pin-file", "--key-id"}, {});
    std::string payload = readWholeFile(options.required("--payload"));
    PrivateKey key = loadRsaKey({options.required("--key"), options.optional("--pin-file")});
    std::string keyId = options.optional("--key-id").value_or(keyIdOf(key.get()));
    // The envelope does not carry the prefix, so a verifier must put the same prefix before the
    // payload_json string, byte for byte.
    auto signature = signSha256(key.get(), std::string(format::kSignedPrefix) + payload);
    platform::Json envelope = {{"alg", format::kSignatureAlgorithm},
                               {"key_id", keyId},
                               {"payload_json", payload},
                               {"signature", platform::base64urlEncode(signature)}};
    return platform::writeJson(envelope) + "\n";
}

}  // namespace velmora_release
