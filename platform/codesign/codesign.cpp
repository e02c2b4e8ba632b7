/*
 * Each public check here reads its file anew and splits it into content and appended CMS. The CMS
 * must be a detached SHA-256 signature by one signer that verifies over the content, and it yields
 * the signer's certificate with the others it carries. A check with a requirement then builds a
 * chain from these to one anchor and evaluates the requirement tree on it; the other checks stop
 * at the intact signature. Files that cannot be read or do not verify give false or nullopt, while
 * a failure to set up chain verification throws.
 */
#include "platform/codesign/codesign.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstring>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "platform/codesign/anchor.h"
#include "platform/codesign/requirement_tree.h"
#include "platform/codesign/signature_format.h"
#include "platform/crypto_library.h"
#include "platform/files.h"
#include "platform/openssl_owned.h"

namespace platform::codesign {
namespace {

// The mask is 1 | 16 = 17, so flags 0, 1, 16 and 17 pass; a value such as 2 leaves a bit outside
// it and is refused.
constexpr unsigned kKnownFlags = kCheckAllArchitectures | kStrictValidate;

template <typename T>
using Owned = OpenSslOwned<T>;

// The file at `path`, opened without following a final link, when it is a regular file.
std::optional<Descriptor> openRegular(const std::string& path) {
    try {
        return openRegularFile(path);
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

std::optional<std::string> readSignedFile(const std::string& path) {
    auto file = openRegular(path);
    if (!file) return std::nullopt;
    try {
        std::string bytes = readUpTo(*file, kSignedFileLimit, path);
        // The signature sits at the end of the file, so an oversized file is refused whole; a
        // shortened prefix would have lost its trailer.
        if (bytes.size() > kSignedFileLimit) return std::nullopt;
        return bytes;
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

// The CMS when `der` is its one DER encoding: re-encoding gives back exactly these bytes,
// so nothing trails the structure and no other encoding of the same signature passes.
Owned<CMS_ContentInfo> parseDer(std::string_view der) {
    // d2i_CMS_ContentInfo advances the pointer it is given, so it gets a cursor of its own.
    const auto* cursor = reinterpret_cast<const unsigned char*>(der.data());
    Owned<CMS_ContentInfo> cms(d2i_CMS_ContentInfo(nullptr, &cursor, long(der.size())));
    if (!cms) return nullptr;
    unsigned char* encoding = nullptr;
    int length = i2d_CMS_ContentInfo(cms.get(), &encoding);
    Owned<unsigned char> encoded(encoding);
    // With 1000 bytes of CMS and one stray byte after them, der.size() is 1001 but the re-encoding
    // is 1000 long, so memcmp is not reached. A negative length from a failed encoding stops there
    // too.
    bool same = length >= 0 && std::size_t(length) == der.size() &&
                std::memcmp(encoded.get(), der.data(), der.size()) == 0;
    return same ? std::move(cms) : nullptr;
}

bool isDetachedSha256SignedData(CMS_ContentInfo* cms) {
    // The outer type comes first, because the later questions about content and signers make sense
    // only for SignedData.
    if (OBJ_obj2nid(CMS_get0_type(cms)) != NID_pkcs7_signed || CMS_is_detached(cms) != 1 ||
        OBJ_obj2nid(CMS_get0_eContentType(cms)) != NID_pkcs7_data) {
        return false;
    }
    STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(cms);
    if (sk_CMS_SignerInfo_num(signers) != 1) return false;
    X509_ALGOR* digest = nullptr;
    CMS_SignerInfo_get0_algs(sk_CMS_SignerInfo_value(signers, 0), nullptr, nullptr, &digest,
                             nullptr);
    const ASN1_OBJECT* algorithm = nullptr;
    X509_ALGOR_get0(&algorithm, nullptr, nullptr, digest);
    return OBJ_obj2nid(algorithm) == NID_sha256;
}

// What an intact signature yields: its signer's certificate and every certificate it carries.
struct Signature {
    // A reference of its own, so the certificate outlives the CMS it was found in.
    OwnedX509 signer;
    Owned<STACK_OF(X509)> certificates;
};

std::optional<Signature> intactSignature(std::string_view file) {
    auto parts = splitSignedFile(file);
    if (!parts) return std::nullopt;
    Owned<CMS_ContentInfo> cms = parseDer(parts->cms);
    if (!cms || !isDetachedSha256SignedData(cms.get())) return std::nullopt;
    // The content goes in through a null filter rather than as a bare memory BIO: given a
    // memory BIO, OpenSSL 3.0's CMS_verify reads it through a copy of its own, which it never
    // frees when the SignedData names a digest it cannot set up, so each such file leaked.
    Owned<BIO> memory(BIO_new_mem_buf(parts->content.data(), int(parts->content.size())));
    Owned<BIO> content(memory ? BIO_new(BIO_f_null()) : nullptr);
    if (!content) return std::nullopt;
    // The memory BIO joins the chain behind the filter and is held through `content` from here on;
    // without release() two owners would free it.
    BIO_push(content.get(), memory.release());
    // No store is passed and the signer's certificate is not verified here: this step proves only
    // that the content matches the signature. Whom to trust is decided later, in signerChain.
    // CMS_BINARY keeps the content from being treated as text.
    if (CMS_verify(cms.get(), nullptr, nullptr, content.get(), nullptr,
                   CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY) != 1) {
        return std::nullopt;
    }
    STACK_OF(X509)* signers = CMS_get0_signers(cms.get());
    X509* signer = sk_X509_num(signers) == 1 ? sk_X509_value(signers, 0) : nullptr;
    // CMS_get0_signers returns a new stack of borrowed certificates, so the signer needs its own
    // reference, and only the stack is freed.
    bool held = signer != nullptr && X509_up_ref(signer) == 1;
    sk_X509_free(signers);
    if (!held) return std::nullopt;
    return Signature{OwnedX509(signer), Owned<STACK_OF(X509)>(CMS_get1_certs(cms.get()))};
}

std::optional<Signature> intactSignature(const StaticCode& code) {
    auto bytes = readSignedFile(code.path());
    return bytes ? intactSignature(*bytes) : std::nullopt;
}

OwnedX509 certificateOfPem(std::string_view pem) {
    Owned<BIO> bio(BIO_new_mem_buf(pem.data(), int(pem.size())));
    OwnedX509 certificate(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    ERR_clear_error();
    return certificate;
}

bool meantForCodeSigning(X509* certificate) {
    // The flag has to be tested first: without an extended key usage extension OpenSSL reports all
    // usage bits set, which would pass the second test.
    return (X509_get_extension_flags(certificate) & EXFLAG_XKUSAGE) != 0 &&
           (X509_get_extended_key_usage(certificate) & XKU_CODE_SIGN) != 0;
}

SignerChain signerChain(const Signature& signature, X509* anchor) {
    Owned<X509_STORE> store(X509_STORE_new());
    Owned<X509_STORE_CTX> context(X509_STORE_CTX_new());
    if (!store || !context || X509_STORE_add_cert(store.get(), anchor) != 1 ||
        X509_STORE_CTX_init(context.get(), store.get(), signature.signer.get(),
                            signature.certificates.get()) != 1) {
        throw std::runtime_error("cannot set up the code-signing chain verification");
    }
    X509_STORE_CTX_set_flags(context.get(), X509_V_FLAG_X509_STRICT);
    SignerChain chain;
    // A failed verification is not an error here. It leaves `anchored` false, and the partial
    // chain is still collected below for the slot clauses.
    chain.anchored =
        X509_verify_cert(context.get()) == 1 && meantForCodeSigning(signature.signer.get());
    Owned<STACK_OF(X509)> built(X509_STORE_CTX_get1_chain(context.get()));
    while (built && sk_X509_num(built.get()) > 0) {
        // Shifting takes certificates from the front, so the signer lands at index 0 as the slots
        // expect, and each reference passes from the stack to `chain`.
        chain.certificates.emplace_back(sk_X509_shift(built.get()));
    }
    return chain;
}

}  // namespace

std::optional<StaticCode> StaticCode::create(const std::string& path) {
    if (!openRegular(path)) return std::nullopt;
    return StaticCode(path);
}

const Anchor& Anchor::builtIn() {
    static const Anchor anchor = [] {
        initCryptoLibrary();
        // value() throws if the built-in PEM does not parse; the static then stays uninitialised
        // and the next call tries again.
        return fromPem(kBuiltInAnchorPem).value();
    }();
    return anchor;
}

std::optional<Anchor> Anchor::fromPem(std::string_view pem) {
    initCryptoLibrary();
    // certificateOfPem narrows the size to int, so longer text has to be turned away before it.
    if (pem.size() > std::size_t(std::numeric_limits<int>::max())) return std::nullopt;
    OwnedX509 certificate = certificateOfPem(pem);
    if (!certificate) return std::nullopt;
    return Anchor(std::shared_ptr<X509>(certificate.release(), X509_free));
}

bool checkValidity(const StaticCode& code, const Requirement& requirement, unsigned flags) {
    return checkValidity(code, requirement, flags, Anchor::builtIn());
}

bool checkValidity(const StaticCode& code, const Requirement& requirement, unsigned flags,
                   const Anchor& anchor) {
    initCryptoLibrary();
    if ((flags & ~kKnownFlags) != 0) return false;
    auto signature = intactSignature(code);
    bool valid =
        signature && holds(*requirement.root_, signerChain(*signature, anchor.certificate_.get()));
    ERR_clear_error();
    return valid;
}

bool checkValidity(const StaticCode& code, unsigned flags) {
    initCryptoLibrary();
    bool valid = (flags & ~kKnownFlags) == 0 && intactSignature(code).has_value();
    ERR_clear_error();
    return valid;
}

std::optional<std::string> signerOrganizationalUnit(const StaticCode& code) {
    initCryptoLibrary();
    auto signature = intactSignature(code);
    ERR_clear_error();
    // subjectOU copies the text out, so the result does not depend on the certificate released
    // with `signature`.
    return signature ? subjectOU(signature->signer.get()) : std::nullopt;
}

}  // namespace platform::codesign
