// The guide in the bundle explains every message the installer can show: each text of the
// engine's list of messages and of the window's is found in the guide's text, read as a person
// reads it (tags dropped, runs of white space as one space). Each list holds every message of
// its header, so a message added there without an explanation fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "installer/app/texts.h"
#include "installer/engine/messages.h"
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

// The messages of one header: the list the installer declares of them, and where in the header
// they are declared, from the first line holding `from` (the whole file when it is empty).
struct MessageList {
    const char* header;
    const char* from;
    std::span<const char* const> texts;
};

const MessageList kLists[] = {
    {"installer/engine/messages.h", "", installer::messages::kAll},
    {"installer/app/texts.h", "// Messages.", installer::app::texts::kMessages},
};

// The string literals of `code` outside its line comments, their escapes \n, \" and \\ undone.
std::vector<std::string> literalsOf(const std::string& code) {
    std::vector<std::string> literals;
    for (std::size_t at = 0; at < code.size(); ++at) {
        if (code.compare(at, 2, "//") == 0) {
            at = code.find('\n', at);
            if (at == std::string::npos) break;
        } else if (code[at] == '"') {
            std::string value;
            for (++at; at < code.size() && code[at] != '"'; ++at) {
                char c = code[at];
                if (c == '\\') c = code[++at] == 'n' ? '\n' : code[at];
                value += c;
            }
            literals.push_back(value);
        }
    }
    return literals;
}

TEST(Guide, ExplainsEveryMessage) {
    const std::string guide = guideText();
    for (const MessageList& list : kLists) {
        for (const char* text : list.texts) {
            EXPECT_NE(guide.find(collapsed(text)), std::string::npos)
                << list.header << ": the guide does not explain \"" << text << "\"";
        }
    }
}

// A message declared beside its list but left out of it, in whatever way it is declared, would
// escape the guide's check: every literal where the messages are declared is part of a listed
// text.
TEST(Guide, EachListHoldsEveryMessageOfItsHeader) {
    for (const MessageList& list : kLists) {
        std::string code = testsupport::readFile(kSource + "/" + list.header);
        code = code.substr(code.find(list.from));
        std::vector<std::string> literals = literalsOf(code);
        ASSERT_FALSE(literals.empty()) << list.header;
        for (const std::string& literal : literals) {
            bool listed = std::any_of(list.texts.begin(), list.texts.end(), [&](const char* text) {
                return std::string_view(text).find(literal) != std::string_view::npos;
            });
            EXPECT_TRUE(listed) << list.header << ": \"" << literal << "\" is in no listed message";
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
