// Which requirement texts compile.
#include <gtest/gtest.h>

#include <string>

#include "platform/codesign/codesign.h"
#include "signing_states.h"

namespace codesign_test {
namespace {

using platform::codesign::Requirement;

TEST(RequirementCompile, AcceptsTheLanguage) {
    const std::string texts[] = {
        kVerifierRequirement,
        kHelperRequirement,
        "certificate leaf[subject.OU] = DEVTEAM001",
        "certificate 12[subject.OU] = \"a \\\"quoted\\\" unit\\\\\"",
        "certificate 0[subject.OU] = \"\"",
        "certificate root[field.2.999.1] exists and certificate anchor[field.0.39] exists",
        "not (anchor apple generic or certificate 1[subject.OU] = X) and not not anchor apple "
        "generic",
        "\t( (anchor apple generic) )\n",
    };
    for (const auto& text : texts) EXPECT_TRUE(Requirement::compile(text)) << text;
}

TEST(RequirementCompile, RefusesEverythingElse) {
    // Several texts sit one step from an accepted one: field.1.40 passes the limit that field.0.39
    // just meets, and index 01 and arc 02 differ from valid numbers by a leading zero. The text
    // ending in a NUL needs its explicit length of 21, twenty characters plus the NUL; built from
    // the bare literal it would stop before the NUL and be valid.
    const std::string texts[] = {
        "",
        "  ",
        "anchor apple",
        "anchor apple generic generic",
        "anchor apple generic and",
        "and anchor apple generic",
        "anchor apple generic or not",
        "Anchor apple generic",
        "identifier \"com.velmora.helper\"",
        "cert leaf[subject.OU] = X",
        "(anchor apple generic",
        "anchor apple generic)",
        "()",
        "anchor apple generic; anchor apple generic",
        std::string("anchor apple generic\0", 21),
        "certificate leaf subject.OU = X",
        "certificate leaf[subject.CN] = X",
        "certificate leaf[subject.OU] X",
        "certificate leaf[subject.OU] =",
        "certificate leaf[subject.OU] = \"open",
        "certificate leaf[subject.OU] = (X)",
        "certificate leaf[subject.OU] exists",
        "certificate leaf[field.1.2.3] = X",
        "certificate leaf[field.1.2.3]",
        "certificate middle[field.1.2.3] exists",
        "certificate -1[field.1.2.3] exists",
        "certificate 01[field.1.2.3] exists",
        "certificate 99999999999999999999999[field.1.2.3] exists",
        "certificate leaf[field.] exists",
        "certificate leaf[field.1] exists",
        "certificate leaf[field.3.1] exists",
        "certificate leaf[field.1..2] exists",
        "certificate leaf[field.1.2.] exists",
        "certificate leaf[field.1.02] exists",
        "certificate leaf[field.1.40] exists",
        "certificate leaf[field.1.2.x] exists",
        "certificate leaf[field.1.2-3] exists",
    };
    for (const auto& text : texts) EXPECT_FALSE(Requirement::compile(text)) << text;
}

// Parentheses and "not" are tried apart, since each can nest without the other. The refusal has to
// come back as false, so a compiler that recursed without a bound would crash here instead of
// answering.
TEST(RequirementCompile, RefusesNestingDeeperThanAnyRequirementNeeds) {
    auto nested = [](std::size_t depth) {
        return std::string(depth, '(') + "anchor apple generic" + std::string(depth, ')');
    };
    std::string negations;
    for (int i = 0; i < 100000; ++i) negations += "not ";
    EXPECT_TRUE(Requirement::compile(nested(60)));
    EXPECT_FALSE(Requirement::compile(nested(100000)));
    EXPECT_FALSE(Requirement::compile(negations + "anchor apple generic"));
}

// A long chain of clauses nests the compiled tree as deep as the chain is long; without a
// bound on its length, evaluating or destroying the tree would exhaust the stack.
TEST(RequirementCompile, RefusesMoreTermsThanAnyRequirementHolds) {
    // The text starts with one clause and the loop counts from 1, so three clauses get two
    // joiners.
    auto chain = [](std::size_t clauses, const std::string& joiner) {
        std::string text = "anchor apple generic";
        for (std::size_t i = 1; i < clauses; ++i) text += joiner + "anchor apple generic";
        return text;
    };
    // 256 clauses compile and 257 do not, which fixes the bound exactly for "and"; for "or" only a
    // chain far beyond it is tried.
    EXPECT_TRUE(Requirement::compile(chain(256, " and ")));
    EXPECT_FALSE(Requirement::compile(chain(257, " and ")));
    EXPECT_FALSE(Requirement::compile(chain(1000000, " and ")));
    EXPECT_FALSE(Requirement::compile(chain(1000000, " or ")));
}

}  // namespace
}  // namespace codesign_test
