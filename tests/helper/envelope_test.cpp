/*
 * Signs release manifests in the test process, passes the resulting envelopes to
 * Helper::verifyEnvelope and compares the outcome, written as one string, with the expected one. A
 * table case starts from a valid manifest, may change it before signing, and may change the
 * envelope after signing, so a broken manifest still carries a matching signature while a broken
 * envelope does not have to. Cases that break two rules at once pin the order of the checks.
 * Further tests go through unsafe paths and compare the returned manifest with the one that was
 * signed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>

#include "helper/helper.h"
#include "outcome.h"
#include "platform/release_keys.h"
#include "support/helper_fixture.h"

namespace helpertest {
namespace {

using Change = std::function<void(Json&)>;

// Passes verification as it stands, so a case fails only for the change it makes. The two file
// entries matter to the pointers used below: /files/0 and /files/1 edit existing entries, while
// /files/2 is one past the end and appends a third.
Json baseManifest() {
    return {{"product", "velmora-panel"},
            {"kind", "release-manifest"},
            {"version", "1.1.7"},
            {"channel", "assisted"},
            {"helper_version", "2.0.0"},
            {"helper_abi", 2},
            {"files",
             {{{"path", "native/velmora-helper"}, {"sha256", std::string(64, 'a')}, {"bytes", 10}},
              {{"path", "host/bootstrap.jsx"}, {"sha256", std::string(64, 'b')}, {"bytes", 3}}}}};
}

// Sets the member at a JSON pointer such as "/files/0/path".
Change set(const std::string& pointer, Json value) {
    // Captures by copy, because the change runs long after the arguments are gone. The non-const
    // operator[] creates what the pointer names if it is absent, which is how "/notes" becomes an
    // additional member.
    return [=](Json& json) { json[Json::json_pointer(pointer)] = value; };
}

Change erase(const std::string& key) {
    // Takes a plain key, not a pointer, so it reaches top-level members only; an absent key is
    // silently left alone.
    return [=](Json& json) { json.erase(key); };
}

Change both(Change first, Change second) {
    // The order counts when the second change builds on the first: "/files/2" must be set to a
    // whole entry before "/files/2/path", or the entry would overwrite the path.
    return [=](Json& json) {
        first(json);
        second(json);
    };
}

// One row of the table. The two changes act on either side of the signing step, and an empty one
// is skipped. When payload is given it replaces the manifest text altogether, so a manifest change
// in the same row would have no effect.
struct EnvelopeCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    std::string name;
    Change manifest;      // applied to the base manifest before signing
    // Signature edits show the use: cut to 508 characters it is 127 whole groups of four, which
    // decode to 381 bytes and fail as a signature. "AB" appended to whole groups carries 12 bits
    // for one byte, and the four left over are 0001 instead of zero, hence noncanonical.
    Change envelope;      // applied to the signed envelope
    std::string payload;  // signed instead of the manifest when not empty
    // Either kReturned, kOtherError, or the failure's code and message joined by a blank.
    std::string outcome;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as the raw bytes of the struct.
void PrintTo(const EnvelopeCase& test, std::ostream* out) {
    *out << test.name;
}

class VerifyEnvelopeTest : public testing::TestWithParam<EnvelopeCase> {
  protected:
    helper::Helper helper_;
};

TEST_P(VerifyEnvelopeTest, ChecksEachRuleInOrder) {
    const EnvelopeCase& test = GetParam();
    Json manifest = baseManifest();
    if (test.manifest) test.manifest(manifest);
    // Parsed back into JSON so that single members can be edited. The payload travels as a string
    // member, so dumping the envelope again does not alter the signed text.
    Json envelope =
        Json::parse(signedEnvelope(test.payload.empty() ? manifest.dump() : test.payload));
    // Runs after signing, and nothing is signed again: replacing the payload's closing brace with
    // a blank yields a bad signature, not a syntax error, which shows that the signature is
    // checked before the payload is parsed.
    if (test.envelope) test.envelope(envelope);
    EXPECT_EQ(outcomeOf([&] { helper_.verifyEnvelope(envelope.dump()); }), test.outcome);
}

// A valid third entry for cases that change just its path; its path and digest differ from those
// of the base entries, so it causes no clash.
const Json kEntry = {{"path", "index.html"}, {"sha256", std::string(64, 'c')}, {"bytes", 1}};

// Rows named "Before" break two rules and expect the answer of the earlier check: a wrong kind
// with a textual ABI gives the manifest error, though the textual ABI alone gives "Invalid
// helper_abi". EntriesInOrder does the same across entries: bytes of -1 in entry 0 win over the
// path "/a" in entry 1. Limits are tested on both sides, as with paths of 2048 and 2049 bytes.
// EquivalentPath spells one accented letter first as a single code point, then as "e" with a
// combining accent, and the two must count as a repeated path.
INSTANTIATE_TEST_SUITE_P(
    Envelopes, VerifyEnvelopeTest,
    testing::Values(
        EnvelopeCase{"Intact", {}, {}, {}, kReturned},
        EnvelopeCase{"FifthMember", {}, set("/notes", "x"), {}, "FORMAT Unexpected fields"},
        EnvelopeCase{"FifthMemberBeforeSignature",
                     {},
                     both(set("/notes", "x"), set("/signature", "?")),
                     {},
                     "FORMAT Unexpected fields"},
        EnvelopeCase{
            "LowerCaseAlg", {}, set("/alg", "rs256"), {}, "RELEASE Unknown release signer"},
        EnvelopeCase{"NoAlg", {}, erase("alg"), {}, "RELEASE Unknown release signer"},
        EnvelopeCase{"UpperCaseKeyId",
                     {},
                     [](Json& e) {
                         std::string id(platform::currentReleaseKey().id);
                         // Key ids are compared exactly, so a change of case makes the signer
                         // unknown. The case relies on the id containing a lower-case letter;
                         // otherwise the envelope would stay intact.
                         std::transform(id.begin(), id.end(), id.begin(), ::toupper);
                         e["key_id"] = id;
                     },
                     {},
                     "RELEASE Unknown release signer"},
        EnvelopeCase{"NoPayload", {}, erase("payload_json"), {}, "FORMAT Invalid payload_json"},
        EnvelopeCase{
            "EmptyPayload", {}, set("/payload_json", ""), {}, "FORMAT Invalid payload_json"},
        EnvelopeCase{
            "NumericPayload", {}, set("/payload_json", 1), {}, "FORMAT Invalid payload_json"},
        EnvelopeCase{"PayloadEdited",
                     {},
                     [](Json& e) { e["payload_json"].get_ref<std::string&>().back() = ' '; },
                     {},
                     "RELEASE Release signature invalid"},
        EnvelopeCase{"NoSignature", {}, erase("signature"), {}, "FORMAT Invalid signature"},
        EnvelopeCase{"PaddedSignature",
                     {},
                     [](Json& e) { e["signature"].get_ref<std::string&>() += "="; },
                     {},
                     "FORMAT Invalid base64url"},
        EnvelopeCase{"ShortSignature",
                     {},
                     [](Json& e) { e["signature"].get_ref<std::string&>().resize(508); },
                     {},
                     "RELEASE Release signature invalid"},
        EnvelopeCase{"NoncanonicalSignature",
                     {},
                     [](Json& e) { e["signature"] = e["signature"].get<std::string>() + "AB"; },
                     {},
                     "FORMAT Noncanonical base64url"},
        EnvelopeCase{"PayloadArray", {}, {}, "[1]", "FORMAT Expected JSON object"},
        EnvelopeCase{
            "PayloadDuplicate", {}, {}, "{\"a\":1,\"a\":1}", "FORMAT Duplicate JSON field"},
        EnvelopeCase{"PayloadSyntax", {}, {}, "{\"a\":tru}", kOtherError},
        EnvelopeCase{
            "PrereleaseVersion", set("/version", "1.2.3-beta.1+build.5"), {}, {}, kReturned},
        EnvelopeCase{
            "ShortVersion", set("/version", "1.2"), {}, {}, "RELEASE Invalid release manifest"},
        EnvelopeCase{
            "NumericVersion", set("/version", 1), {}, {}, "RELEASE Invalid release manifest"},
        EnvelopeCase{"NoVersion", erase("version"), {}, {}, "RELEASE Invalid release manifest"},
        EnvelopeCase{
            "OtherKind", set("/kind", "manifest"), {}, {}, "RELEASE Invalid release manifest"},
        EnvelopeCase{
            "OtherProduct", set("/product", "x"), {}, {}, "RELEASE Invalid release manifest"},
        EnvelopeCase{"HelperVersion",
                     set("/helper_version", "2.0.1"),
                     {},
                     {},
                     "RELEASE Invalid release manifest"},
        EnvelopeCase{"AbiAsFloat", set("/helper_abi", 2.0), {}, {}, kReturned},
        EnvelopeCase{"AbiAsText", set("/helper_abi", "2"), {}, {}, "FORMAT Invalid helper_abi"},
        EnvelopeCase{"AbiMissing", erase("helper_abi"), {}, {}, "FORMAT Invalid helper_abi"},
        EnvelopeCase{"AbiThree", set("/helper_abi", 3), {}, {}, "RELEASE Invalid release manifest"},
        EnvelopeCase{"KindBeforeAbi",
                     both(set("/kind", "x"), set("/helper_abi", "2")),
                     {},
                     {},
                     "RELEASE Invalid release manifest"},
        EnvelopeCase{"AbiBeforeChannel",
                     both(set("/helper_abi", true), set("/channel", "x")),
                     {},
                     {},
                     "FORMAT Invalid helper_abi"},
        EnvelopeCase{"CapitalChannel",
                     set("/channel", "Customer"),
                     {},
                     {},
                     "RELEASE Invalid release manifest"},
        EnvelopeCase{
            "EmptyFiles", set("/files", Json::array()), {}, {}, "RELEASE Invalid release manifest"},
        EnvelopeCase{
            "TextAmongFiles", set("/files/2", "x"), {}, {}, "RELEASE Invalid release manifest"},
        EnvelopeCase{"UnreadMembersKept", set("/notes", Json::array()), {}, {}, kReturned},
        EnvelopeCase{
            "EntryFourthMember", set("/files/0/mode", 1), {}, {}, "FORMAT Unexpected fields"},
        EnvelopeCase{"EmptyPath", set("/files/0/path", ""), {}, {}, "FORMAT Invalid path"},
        EnvelopeCase{"LongPath",
                     set("/files/0/path", std::string(2049, 'a')),
                     {},
                     {},
                     "FORMAT Invalid path"},
        EnvelopeCase{"LongestPath",
                     set("/files/2", Json{{"path", std::string(2048, 'a')},
                                          {"sha256", std::string(64, 'c')},
                                          {"bytes", 0}}),
                     {},
                     {},
                     kReturned},
        EnvelopeCase{"DotPrefixedNames",
                     both(set("/files/2", kEntry), set("/files/2/path", "a/.b")),
                     {},
                     {},
                     kReturned},
        EnvelopeCase{"DotDotPrefixedName",
                     both(set("/files/2", kEntry), set("/files/2/path", "..a")),
                     {},
                     {},
                     kReturned},
        EnvelopeCase{"BytesAsFloat", set("/files/0/bytes", 12.0), {}, {}, kReturned},
        EnvelopeCase{"UpperCaseDigest",
                     set("/files/0/sha256", std::string(64, 'A')),
                     {},
                     {},
                     "RELEASE Unsafe manifest inventory"},
        EnvelopeCase{"ShortDigest",
                     set("/files/0/sha256", std::string(63, 'a')),
                     {},
                     {},
                     "RELEASE Unsafe manifest inventory"},
        EnvelopeCase{"LongDigest",
                     set("/files/0/sha256", std::string(65, 'a')),
                     {},
                     {},
                     "FORMAT Invalid sha256"},
        EnvelopeCase{"NegativeBytes", set("/files/0/bytes", -1), {}, {}, "FORMAT Invalid bytes"},
        EnvelopeCase{"PathBeforeBytes",
                     both(set("/files/0/bytes", -1), set("/files/0/path", "/a")),
                     {},
                     {},
                     "RELEASE Unsafe manifest inventory"},
        EnvelopeCase{"EntriesInOrder",
                     both(set("/files/0/bytes", -1), set("/files/1/path", "/a")),
                     {},
                     {},
                     "FORMAT Invalid bytes"},
        EnvelopeCase{"RepeatedPath",
                     set("/files/1/path", "native/velmora-helper"),
                     {},
                     {},
                     "RELEASE Unsafe manifest inventory"},
        EnvelopeCase{
            "EquivalentPath",
            both(set("/files/0/path", "caf\xC3\xA9"), set("/files/1/path", "cafe\xCC\x81")),
            {},
            {},
            "RELEASE Unsafe manifest inventory"}),
    [](const testing::TestParamInfo<EnvelopeCase>& info) { return info.param.name; });

class UnsafePathTest : public testing::TestWithParam<std::string> {};

TEST_P(UnsafePathTest, IsRefused) {
    Json manifest = baseManifest();
    // The rest of the manifest stays valid, so the path alone decides the answer.
    manifest["files"][0]["path"] = GetParam();
    helper::Helper helper;
    // Signed outside the lambda, so that an exception thrown while signing is not mistaken for the
    // helper's answer.
    std::string envelope = signedEnvelope(manifest.dump());
    EXPECT_EQ(outcomeOf([&] { helper.verifyEnvelope(envelope); }),
              "RELEASE Unsafe manifest inventory");
}

// Refused are empty, "." and ".." components, a leading or trailing slash, a backslash and a NUL
// byte. Names that merely start with dots, such as "a/.b" and "..a", are accepted in the table
// above. The last value needs its explicit length of 3: built from the bare literal, the string
// would end at the NUL and be the harmless path "a".
INSTANTIATE_TEST_SUITE_P(Paths, UnsafePathTest,
                         testing::Values("/a", "a//b", "a/", "./a", "a/./b", "a/../b", "..", "a\\b",
                                         std::string("a\0b", 3)));

TEST(VerifyEnvelope, ReturnsTheWholeManifest) {
    Json manifest = baseManifest();
    // Neither this member nor "archive" is in the base manifest; both must come back unchanged,
    // including the nested object.
    manifest["apple_team_id"] = "DEVTEAM001";
    manifest["archive"] = {{"any", "thing"}};
    helper::Helper helper;
    EXPECT_EQ(helper.verifyEnvelope(signedEnvelope(manifest.dump())), manifest);
}

}  // namespace
}  // namespace helpertest
