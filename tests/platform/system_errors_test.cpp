// The descriptions of the platform's errors in locales whose character set is not UTF-8: they
// must read as in the UTF-8 variant of the same locale, whatever the C library hands out.
#include <gtest/gtest.h>
#include <locale.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "platform/child_process.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/move.h"
#include "platform/remove_tree.h"
#include "platform/system_errors.h"
#include "support/support.h"

namespace platform {
namespace {

// The calling thread in the locale `name` while this lives.
class ThreadLocale {
  public:
    explicit ThreadLocale(const std::string& name)
        : locale_(::newlocale(LC_ALL_MASK, name.c_str(), locale_t{})) {
        if (locale_ == locale_t{}) throw std::runtime_error("no locale " + name);
        previous_ = ::uselocale(locale_);
    }
    ~ThreadLocale() {
        ::uselocale(previous_);
        ::freelocale(locale_);
    }
    ThreadLocale(const ThreadLocale&) = delete;
    ThreadLocale& operator=(const ThreadLocale&) = delete;

  private:
    locale_t locale_;
    locale_t previous_;
};

// An environment variable set (or, with nullopt, removed) while this lives.
class Variable {
  public:
    Variable(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* before = std::getenv(name)) before_ = before;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~Variable() {
        if (before_) {
            ::setenv(name_, before_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;

  private:
    const char* name_;
    std::optional<std::string> before_;
};

// Locales compiled for one test and found through LOCPATH while it runs; LANGUAGE is
// removed, so that the messages are in each locale's own language.
class Locales {
  public:
    explicit Locales(const std::vector<testsupport::LocaleSource>& sources) : compiled_(sources) {}

  private:
    testsupport::CompiledLocales compiled_;
    Variable path_{"LOCPATH", compiled_.path()};
    Variable language_{"LANGUAGE", std::nullopt};
};

// The C library's own description of `code` in the UTF-8 locale `name`.
std::string libraryText(const std::string& name, int code) {
    ThreadLocale in(name);
    char buffer[256];
    return ::strerror_r(code, buffer, sizeof buffer);
}

TEST(SystemErrors, DescriptionsReadAsInTheUtf8VariantOfTheLocale) {
    Locales locales({{"vi_VN.TCVN", "vi_VN", "TCVN5712-1"},
                     {"vi_VN.UTF-8", "vi_VN", "UTF-8"},
                     {"fr_FR.ISO-8859-1", "fr_FR", "ISO-8859-1"},
                     {"fr_FR.UTF-8", "fr_FR", "UTF-8"}});
    struct Case {
        const char* locale;
        const char* utf8Twin;
        bool translated;  // the C library translates into this locale's language
    };
    const Case cases[] = {
        {"vi_VN.TCVN", "vi_VN.UTF-8", true},
        {"fr_FR.ISO-8859-1", "fr_FR.UTF-8", true},
        {"vi_VN.UTF-8", "vi_VN.UTF-8", true},
        {"C", "C", false},
    };
    // 4000 is no error number: the library describes it as unknown, with the number.
    const int codes[] = {ENOENT, EACCES, ENOTDIR, ENOSPC, EROFS, 4000};
    for (const Case& c : cases) {
        for (int code : codes) {
            SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(code));
            std::string expected = libraryText(c.utf8Twin, code);
            ThreadLocale in(c.locale);
            EXPECT_EQ(errnoCategory().message(code), expected);
            if (const char* english = ::strerrordesc_np(code)) {
                EXPECT_EQ(expected != english, c.translated) << expected;
            }
        }
    }
}

// Every kind of platform call reports its failure in the platform's category: the
// description converted, the code still that of the std::errc condition.
TEST(SystemErrors, FailingPlatformCallsDescribeThemselvesInUtf8) {
    Locales locales({{"vi_VN.TCVN", "vi_VN", "TCVN5712-1"}, {"vi_VN.UTF-8", "vi_VN", "UTF-8"}});
    testsupport::TempDir dir;
    std::string missing = dir / "missing";
    struct Case {
        const char* name;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"attributes", [&] { statNoFollow(missing); }},
        {"folder", [&] { createFolder(missing + "/folder", 0700); }},
        {"move", [&] { moveWithoutReplacing(missing, dir / "moved"); }},
        {"removal", [&] { removeTree(missing); }},
        {"child program", [&] { runChild({.path = missing, .limitNanoseconds = 1'000'000'000}); }},
    };
    std::string description = libraryText("vi_VN.UTF-8", ENOENT);
    ThreadLocale in("vi_VN.TCVN");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            ADD_FAILURE() << "no error";
        } catch (const std::system_error& error) {
            std::string what = error.what();
            EXPECT_TRUE(what.ends_with(": " + description)) << what;
            EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
        }
    }
}

}  // namespace
}  // namespace platform
