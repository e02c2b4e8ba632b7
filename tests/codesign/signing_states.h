// The signing states every code-signature check is tried against, and what each check should
// make of them.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/codesign_fixture.h"

namespace codesign_test {

using testsupport::SigningState;

// Adjacent literals join into one text, so the space after "certificate" at the end of the first
// piece keeps it apart from "leaf".
constexpr const char* kVerifierRequirement =
    "anchor apple generic and certificate leaf[subject.OU] = \"DEVTEAM001\" and certificate "
    "leaf[field.1.2.840.113635.100.6.1.13] exists";
constexpr const char* kHelperRequirement =
    "anchor apple generic and certificate 1[field.1.2.840.113635.100.6.2.6] exists and "
    "certificate leaf[field.1.2.840.113635.100.6.1.13] exists and certificate leaf[subject.OU] "
    "= \"DEVTEAM001\"";

struct StateCase {
    const char* name;
    SigningState state;
    bool intact;         // the CMS verifies over the content with its own certificates
    bool verifierHolds;  // kVerifierRequirement
    bool helperHolds;    // kHelperRequirement
};

// kHelperRequirement has every clause of kVerifierRequirement plus one on certificate 1, so
// helperHolds can be true only where verifierHolds is. IntermediateWithoutMarker is the row that
// tells the two apart. An intact row may still fail both, as AdHoc and LookAlikeRoot do.
inline const StateCase kSigningStates[] = {
    {"DeveloperId", SigningState::kDeveloperId, true, true, true},
    {"OtherTeam", SigningState::kOtherTeam, true, false, false},
    {"WithoutDeveloperIdMarker", SigningState::kWithoutDeveloperIdMarker, true, false, false},
    {"IntermediateWithoutMarker", SigningState::kIntermediateWithoutMarker, true, true, false},
    {"LookAlikeRoot", SigningState::kLookAlikeRoot, true, false, false},
    {"AdHoc", SigningState::kAdHoc, true, false, false},
    {"Unsigned", SigningState::kUnsigned, false, false, false},
    {"ChangedAfterSigning", SigningState::kChangedAfterSigning, false, false, false},
    {"BytesAfterTrailer", SigningState::kBytesAfterTrailer, false, false, false},
    {"TruncatedSignature", SigningState::kTruncatedSignature, false, false, false},
};

// GoogleTest appends this to the test's name, so each row needs a unique name made of letters and
// digits.
inline std::string stateName(const testing::TestParamInfo<StateCase>& info) {
    return info.param.name;
}

// GoogleTest finds this through argument-dependent lookup, so it must stay in StateCase's
// namespace; without it a failure would show the row as raw bytes.
inline void PrintTo(const StateCase& state, std::ostream* out) {
    *out << state.name;
}

constexpr const char* kHelperContent = "#!/bin/sh\necho velmora-helper\n";

}  // namespace codesign_test
