/*
 * Starts the verifier on an installed release and picks single members out of its JSON report. The
 * judging functions differ in their arguments and in whether they wait for the verdict. The member
 * tests share one lookup that gives null for a report that is no object, so an odd report yields
 * false instead of an exception.
 */
#include "installer/engine/verifier_report.h"

namespace installer {
namespace {

// The verifier's options: trust the previous release keys too, and prove only the envelope
// and its signed manifest, comparing no file.
constexpr const char* kAcceptPreviousKeys = "--accept-previous-keys";
constexpr const char* kEnvelopeOnly = "--envelope-only";

// The pointer leads into the report itself and is good only while that report lives unchanged.
const platform::Json* member(const platform::Json& report, const char* name) {
    if (!report.is_object()) return nullptr;
    auto found = report.find(name);
    return found == report.end() ? nullptr : &*found;
}

}  // namespace

platform::Json parseReport(const std::string& output) {
    return platform::parseJsonDocument(output);
}

bool isTrue(const platform::Json& report, const char* name) {
    const platform::Json* value = member(report, name);
    return value && value->is_boolean() && value->get<bool>();
}

bool isText(const platform::Json& report, const char* name) {
    const platform::Json* value = member(report, name);
    return value && value->is_string();
}

bool hasText(const platform::Json& report, const char* name, const std::string& wanted) {
    // The type test must come first: at() throws on a missing member and get_ref on another type.
    return isText(report, name) && report.at(name).get_ref<const std::string&>() == wanted;
}

bool hasInteger(const platform::Json& report, const char* name, std::int64_t wanted) {
    const platform::Json* value = member(report, name);
    // Equality alone would accept 2.0 for 2, since JSON numbers compare by value across types.
    return value && value->is_number_integer() && *value == wanted;
}

Verdict judgeInstalled(const std::string& verifier, const std::string& envelope,
                       const std::string& root) {
    return startJudgingInstalled(verifier, envelope, root).verdict();
}

Judgement startJudgingInstalled(const std::string& verifier, const std::string& envelope,
                                const std::string& root) {
    return Judgement(verifier, {kAcceptPreviousKeys, envelope, root});
}

Verdict judgeInstalledEnvelope(const std::string& verifier, const std::string& envelope) {
    return judge(verifier, {kEnvelopeOnly, kAcceptPreviousKeys, envelope});
}

}  // namespace installer
