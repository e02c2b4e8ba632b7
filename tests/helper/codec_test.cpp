/*
 * Pins down the helper's base64url coding, its version check, and its import and use of RSA public
 * keys. Refusals are compared as text: outcomeOf turns a call into kReturned or a string such as
 * "FORMAT Invalid base64url", so rewording a message breaks these tests. Limits are tested on both
 * sides, with the last accepted size next to the first refused one. The last test joins the parts:
 * unb64 decodes an envelope's signature, publicKey imports the release key, and verify takes both.
 */
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <gtest/gtest.h>
#include <memory>

#include "helper/base64url.h"
#include "helper/public_key.h"
#include "helper/semantic_version.h"
#include "outcome.h"
#include "platform/release_keys.h"
#include "support/helper_fixture.h"

namespace helpertest {
namespace {

platform::Bytes bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// Two bytes give three characters where padded base64 would add an equals sign. The bytes fb ff
// split into the six-bit values 62, 63 and 60, written as -, _ and 8, so this case covers both
// characters in which the URL alphabet differs from the standard one.
TEST(B64, WritesUrlAlphabetWithoutPadding) {
    EXPECT_EQ(helper::b64(bytesOf("abc")), "YWJj");
    EXPECT_EQ(helper::b64(bytesOf("ab")), "YWI");
    EXPECT_EQ(helper::b64(platform::Bytes{0xfb, 0xff}), "-_8");
}

struct Unb64Case {
    std::string text;
    std::string outcome;
};

// Two of the texts run to about 131,000 characters, so a failure shows the first 16 and the
// length.
void PrintTo(const Unb64Case& test, std::ostream* out) {
    *out << testing::PrintToString(test.text.substr(0, 16)) << " (" << test.text.size() << ")";
}

class Unb64Test : public testing::TestWithParam<Unb64Case> {};

TEST_P(Unb64Test, AcceptsOnlyCanonicalText) {
    EXPECT_EQ(outcomeOf([&] { helper::unb64(GetParam().text); }), GetParam().outcome)
        << GetParam().text.substr(0, 16);
}

// Leftover bits must be zero. "AB" carries 12 bits for one byte and its last four are 0001, so it
// is refused, while "AA" passes; "YWJ" likewise has a stray bit where "YWI" has none. A length of
// 4n + 1, as in "A" and "AAAAA", cannot encode whole bytes. The text of 131072 characters has a
// decodable length, so only the size limit refuses it.
INSTANTIATE_TEST_SUITE_P(Texts, Unb64Test,
                         testing::Values(Unb64Case{"AA", kReturned}, Unb64Case{"-_8", kReturned},
                                         Unb64Case{std::string(131071, 'A'), kReturned},
                                         Unb64Case{"AB", "FORMAT Noncanonical base64url"},
                                         Unb64Case{"YWJ", "FORMAT Noncanonical base64url"},
                                         Unb64Case{"", "FORMAT Invalid base64url"},
                                         Unb64Case{"A", "FORMAT Invalid base64url"},
                                         Unb64Case{"AAAAA", "FORMAT Invalid base64url"},
                                         Unb64Case{"+AAA", "FORMAT Invalid base64url"},
                                         Unb64Case{"/AAA", "FORMAT Invalid base64url"},
                                         Unb64Case{"AA==", "FORMAT Invalid base64url"},
                                         Unb64Case{"AA A", "FORMAT Invalid base64url"},
                                         Unb64Case{std::string(131072, 'A'),
                                                   "FORMAT Invalid base64url"}));

TEST(Unb64, DecodesWhatB64Wrote) {
    platform::Bytes data = {0x00, 0xfb, 0xff, 0x10, 0x7f};
    EXPECT_EQ(helper::unb64(helper::b64(data)), data);
}

class SemanticVersionTest : public testing::TestWithParam<std::pair<std::string, bool>> {};

TEST_P(SemanticVersionTest, FollowsSemanticVersioning) {
    EXPECT_EQ(helper::semanticVersion(GetParam().first), GetParam().second) << GetParam().first;
}

// A purely numeric pre-release part may not start with a zero, so 01 and 00 fail, while 01a counts
// as alphanumeric and build metadata such as 001 is exempt. The last two rows mark the length
// limit: "1.0.0-" is 6 characters, so 122 more make 128, which passes, and 123 make 129, which
// does not.
INSTANTIATE_TEST_SUITE_P(
    Versions, SemanticVersionTest,
    testing::Values(std::pair{"1.0.0", true}, std::pair{"10.20.30", true},
                    std::pair{"1.0.0-0", true}, std::pair{"1.0.0-alpha.1", true},
                    std::pair{"1.0.0-x-y.01a", true}, std::pair{"1.0.0+001", true},
                    std::pair{"1.2.3-beta.1+build.5", true}, std::pair{"1.0.0-rc.1+0-01", true},
                    std::pair{"01.0.0", false}, std::pair{"1.0", false},
                    std::pair{"1.0.0-01", false}, std::pair{"1.0.0-alpha.00", false},
                    std::pair{"1.0.0-", false}, std::pair{"1.0.0+", false},
                    std::pair{"1.0.0 ", false}, std::pair{"", false},
                    std::pair{"1.0.0-" + std::string(122, 'a'), true},
                    std::pair{"1.0.0-" + std::string(123, 'a'), false}));

// The SubjectPublicKeyInfo DER of a freshly generated key.
platform::Bytes publicDer(EVP_PKEY* key) {
    // Given a null pointer, i2d_PUBKEY allocates the buffer itself, so the bytes are copied out
    // before OPENSSL_free releases it.
    unsigned char* data = nullptr;
    int length = i2d_PUBKEY(key, &data);
    platform::Bytes der(data, data + length);
    OPENSSL_free(data);
    return der;
}

TEST(PublicKey, ImportsTheCurrentReleaseKey) {
    EXPECT_EQ(helper::publicKey(platform::currentReleaseKey().spki).blockSize(), 384u);
}

TEST(PublicKey, RefusesDerOutsideItsLimitsAsMalformed) {
    const std::string malformed = "CRYPTO Malformed public key";
    const std::string invalid = "CRYPTO RSA public key invalid";
    // The inner lambda captures size by value because it runs after the outer call has returned; a
    // reference would dangle.
    auto importing = [](std::size_t size) {
        return [size] { helper::publicKey(platform::Bytes(size, 0x30)); };
    };
    // The bytes are never a key, so the message shows how far the import got: sizes 33 to 2047
    // pass the length check and fail later as invalid, while 32 and 2048 are stopped by the
    // length.
    EXPECT_EQ(outcomeOf(importing(32)), malformed);
    EXPECT_EQ(outcomeOf(importing(33)), invalid);
    EXPECT_EQ(outcomeOf(importing(2047)), invalid);
    EXPECT_EQ(outcomeOf(importing(2048)), malformed);
}

TEST(PublicKey, RefusesKeysBelow2048BitsAndOtherAlgorithms) {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> small(EVP_RSA_gen(1024), &EVP_PKEY_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> elliptic(EVP_EC_gen("P-256"),
                                                                 &EVP_PKEY_free);
    // Both encodings, 162 and 91 bytes long, fall inside the size limits, so the refusal comes
    // from the key itself and not from its length.
    platform::Bytes smallDer = publicDer(small.get()), ellipticDer = publicDer(elliptic.get());
    EXPECT_EQ(outcomeOf([&] { helper::publicKey(smallDer); }), "CRYPTO RSA public key invalid");
    EXPECT_EQ(outcomeOf([&] { helper::publicKey(ellipticDer); }), "CRYPTO RSA public key invalid");
}

TEST(Verify, AcceptsOnlyTheSignedMessageWithASignatureOfBlockSize) {
    Json envelope = Json::parse(signedEnvelope("{\"a\":1}"));
    platform::Bytes signature = helper::unb64(envelope["signature"].get<std::string>());
    // The signature covers the VELMORA-RELEASE-V2 line and its newline as well as the payload, so
    // the message must be rebuilt with that prefix.
    platform::Bytes message = bytesOf("VELMORA-RELEASE-V2\n{\"a\":1}");
    auto key = helper::publicKey(platform::currentReleaseKey().spki);
    EXPECT_TRUE(helper::verify(message, signature, key));
    platform::Bytes longer = signature;
    longer.push_back(0);
    platform::Bytes shorter(signature.begin(), signature.end() - 1);
    EXPECT_FALSE(helper::verify(message, longer, key));
    EXPECT_FALSE(helper::verify(message, shorter, key));
    // This overwrites the closing brace, leaving {"a":12 at the end. The signature is the
    // untouched one again, so the message alone causes the refusal.
    message.back() = '2';
    EXPECT_FALSE(helper::verify(message, signature, key));
}

}  // namespace
}  // namespace helpertest
