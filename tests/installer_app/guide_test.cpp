// The guide in the bundle explains every message the installer can show: each text of the
// engine's message list and of the window's messages is found in the guide's text, read as a
// person reads it (tags dropped, runs of white space as one space). The lists are read from
// their headers, so a message added there without an explanation fails here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/support.h"

namespace {

const std::string kSource = VELMORA_SOURCE_DIR;

// Runs of white space as one space, without white space at either end.
std::string collapsed(const std::string& text) {
    std::string out;
    for (char c : text) {
        bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r';
        if (!space) {
            out += c;
        } else if (!out.empty() && out.back() != ' ') {
            out += ' ';
        }
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// The guide's text: tags dropped, white space collapsed.
std::string guideText() {
    std::string html = testsupport::readFile(VELMORA_GUIDE);
    std::string text;
    bool inTag = false;
    for (char c : html) {
        if (c == '<' || c == '>') {
            inTag = c == '<';
            text += ' ';
        } else if (!inTag) {
            text += c;
        }
    }
    return collapsed(text);
}

// The string literals from `at` up to the next ";", their escapes \n, \" and \\ undone and
// adjacent literals joined.
std::string joinedLiterals(const std::string& code, std::size_t at) {
    std::string value;
    bool inLiteral = false;
    for (; at < code.size() && (inLiteral || code[at] != ';'); ++at) {
        char c = code[at];
        if (c == '"') {
            inLiteral = !inLiteral;
        } else if (inLiteral && c == '\\') {
            char escaped = code[++at];
            value += escaped == 'n' ? '\n' : escaped;
        } else if (inLiteral) {
            value += c;
        }
    }
    return value;
}

// Every text defined in `header` after the first line holding `from` (the whole file when
// `from` is empty): each `constexpr const char* NAME = "…" "…";`, its literals joined.
std::vector<std::string> textsOf(const std::string& header, const std::string& from = "") {
    std::string code = testsupport::readFile(kSource + "/" + header);
    if (!from.empty()) code = code.substr(code.find(from));
    const std::string definition = "constexpr const char* ";
    std::vector<std::string> texts;
    for (std::size_t at = code.find(definition); at != std::string::npos;
         at = code.find(definition, at + 1)) {
        texts.push_back(joinedLiterals(code, code.find('=', at)));
    }
    return texts;
}

TEST(Guide, ExplainsEveryMessage) {
    const std::string guide = guideText();
    const struct {
        const char* header;
        const char* from;
    } lists[] = {
        {"installer/engine/messages.h", ""},
        {"installer/app/texts.h", "// Messages."},
    };
    for (const auto& list : lists) {
        std::vector<std::string> texts = textsOf(list.header, list.from);
        // A list that reads as empty is a parse gone wrong, not a guide that explains it all.
        ASSERT_FALSE(texts.empty()) << list.header;
        for (const std::string& text : texts) {
            EXPECT_NE(guide.find(collapsed(text)), std::string::npos)
                << list.header << ": the guide does not explain \"" << text << "\"";
        }
    }
}

TEST(Guide, NamesTheSupportContactsAndTheVersion) {
    const std::string guide = guideText();
    for (const char* fact :
         {"(028) 7300 0000", "hotro@velmora.vn", "UTC", "Velmora Panel 1.1.7 "}) {
        EXPECT_NE(guide.find(fact), std::string::npos) << fact;
    }
}

}  // namespace
