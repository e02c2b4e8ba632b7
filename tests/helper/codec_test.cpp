#include <openssl/evp.h>
#include <openssl/pem.h>

#include <gtest/gtest.h>
#include <memory>

#include "helper/base64url.h"
#include "helper/build.h"
#include "helper/public_key.h"
#include "helper/semantic_version.h"
#include "outcome.h"
#include "platform/base64.h"
#include "support/helper_fixture.h"

namespace helpertest {
namespace {

platform::Bytes bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

TEST(B64, WritesUrlAlphabetWithoutPadding) {
    EXPECT_EQ(helper::b64(bytesOf("abc")), "YWJj");
    EXPECT_EQ(helper::b64(bytesOf("ab")), "YWI");
    EXPECT_EQ(helper::b64(platform::Bytes{0xfb, 0xff}), "-_8");
}

struct Unb64Case {
    std::string text;
    std::string outcome;
};

void PrintTo(const Unb64Case& test, std::ostream* out) {
    *out << testing::PrintToString(test.text.substr(0, 16)) << " (" << test.text.size() << ")";
}

class Unb64Test : public testing::TestWithParam<Unb64Case> {};

TEST_P(Unb64Test, AcceptsOnlyCanonicalText) {
    EXPECT_EQ(outcomeOf([&] { helper::unb64(GetParam().text); }), GetParam().outcome)
        << GetParam().text.substr(0, 16);
}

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

// PEM text of a freshly generated public key.
std::string publicPem(EVP_PKEY* key) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    PEM_write_bio_PUBKEY(bio.get(), key);
    char* data = nullptr;
    long length = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(length));
}

std::string pemOfBody(const platform::Bytes& der) {
    return "-----BEGIN PUBLIC KEY-----\n" + platform::base64Encode(der) +
           "\n-----END PUBLIC KEY-----\n";
}

TEST(PublicKey, ImportsTheBuiltInKey) {
    EXPECT_EQ(helper::publicKey(helper::Build::releasePEM).blockSize(), 384u);
}

TEST(PublicKey, IgnoresUnicodeWhiteSpaceAroundTheBody) {
    std::string pem(helper::Build::releasePEM);
    pem.insert(pem.find('\n') + 5, "\xC2\xA0 \t\xE2\x80\xA8");  // no-break space, LS
    EXPECT_EQ(helper::publicKey(pem).blockSize(), 384u);
}

TEST(PublicKey, RefusesBodiesOutsideTheDerLimitsAsMalformed) {
    const std::string malformed = "CRYPTO Malformed public key";
    const std::string invalid = "CRYPTO RSA public key invalid";
    auto importing = [](const std::string& pem) { return [pem] { helper::publicKey(pem); }; };
    EXPECT_EQ(outcomeOf(importing(pemOfBody(platform::Bytes(32, 0x30)))), malformed);
    EXPECT_EQ(outcomeOf(importing(pemOfBody(platform::Bytes(33, 0x30)))), invalid);
    EXPECT_EQ(outcomeOf(importing(pemOfBody(platform::Bytes(2047, 0x30)))), invalid);
    EXPECT_EQ(outcomeOf(importing(pemOfBody(platform::Bytes(2048, 0x30)))), malformed);
    EXPECT_EQ(outcomeOf(importing("-----BEGIN PUBLIC KEY-----\nnot*base64\n")), malformed);
}

TEST(PublicKey, RefusesKeysBelow2048BitsAndOtherAlgorithms) {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> small(EVP_RSA_gen(1024), &EVP_PKEY_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> elliptic(EVP_EC_gen("P-256"),
                                                                 &EVP_PKEY_free);
    std::string smallPem = publicPem(small.get()), ellipticPem = publicPem(elliptic.get());
    EXPECT_EQ(outcomeOf([&] { helper::publicKey(smallPem); }), "CRYPTO RSA public key invalid");
    EXPECT_EQ(outcomeOf([&] { helper::publicKey(ellipticPem); }), "CRYPTO RSA public key invalid");
}

TEST(Verify, AcceptsOnlyTheSignedMessageWithASignatureOfBlockSize) {
    Json envelope = Json::parse(signedEnvelope("{\"a\":1}"));
    platform::Bytes signature = helper::unb64(envelope["signature"].get<std::string>());
    platform::Bytes message = bytesOf("VELMORA-RELEASE-V2\n{\"a\":1}");
    auto key = helper::publicKey(helper::Build::releasePEM);
    EXPECT_TRUE(helper::verify(message, signature, key));
    platform::Bytes longer = signature;
    longer.push_back(0);
    platform::Bytes shorter(signature.begin(), signature.end() - 1);
    EXPECT_FALSE(helper::verify(message, longer, key));
    EXPECT_FALSE(helper::verify(message, shorter, key));
    message.back() = '2';
    EXPECT_FALSE(helper::verify(message, signature, key));
}

}  // namespace
}  // namespace helpertest
