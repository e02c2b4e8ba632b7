#include "sign.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>

#include "format/release_format.h"
#include "options.h"
#include "platform/base64.h"
#include "platform/crypto_library.h"
#include "platform/json.h"
#include "platform/openssl_owned.h"
#include "platform/sha256.h"

namespace velmora_release {
namespace {

using PrivateKey = platform::OpenSslOwned<EVP_PKEY>;

// Reads the private key; its text never reaches an error message or the output.
PrivateKey loadPrivateKey(const std::string& path) {
    std::string pem = readWholeFile(path);
    platform::OpenSslOwned<BIO> bio(BIO_new_mem_buf(pem.data(), int(pem.size())));
    PrivateKey key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    // A plain fill of memory about to be freed may be left out by the compiler.
    OPENSSL_cleanse(pem.data(), pem.size());
    ERR_clear_error();
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) {
        throw ToolError(path + ": not an RSA private key in PEM form");
    }
    return key;
}

std::string keyIdOf(EVP_PKEY* key) {
    unsigned char* encoding = nullptr;
    int length = i2d_PUBKEY(key, &encoding);
    platform::OpenSslOwned<unsigned char> der(encoding);
    if (length <= 0) throw ToolError("cannot encode the public key");
    return platform::hexLower(platform::sha256({der.get(), static_cast<std::size_t>(length)}));
}

std::vector<std::uint8_t> signSha256(EVP_PKEY* key, const std::string& message) {
    platform::OpenSslOwned<EVP_MD_CTX> context(EVP_MD_CTX_new());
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
    Options options(arguments, {"--payload", "--key", "--key-id"}, {});
    std::string payload = readWholeFile(options.required("--payload"));
    PrivateKey key = loadPrivateKey(options.required("--key"));
    std::string keyId = options.optional("--key-id").value_or(keyIdOf(key.get()));
    auto signature = signSha256(key.get(), std::string(format::kSignedPrefix) + payload);
    platform::Json envelope = {{"alg", format::kSignatureAlgorithm},
                               {"key_id", keyId},
                               {"payload_json", payload},
                               {"signature", platform::base64urlEncode(signature)}};
    return platform::writeJson(envelope) + "\n";
}

}  // namespace velmora_release
