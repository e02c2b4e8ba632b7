// Zip archives for the tests, made and read with libarchive.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace zipfixture {

struct Member {
    std::string name;
    mode_t mode;          // file type and permission bits
    std::string content;  // a regular file's bytes, or a symbolic link's target
};

// The bytes of a zip archive holding `members` in order, written with the zip writer's
// `options` ("zip:zip64=1", for instance).
std::string zipOf(const std::vector<Member>& members, const std::string& options = "");

// `zip` with the file type that the central directory records for member `name` replaced by
// `type`.
std::string withCentralType(std::string zip, const std::string& name, mode_t type);

struct Listed {
    std::string name;
    mode_t mode;
    std::time_t mtime;
    std::int64_t uid;
    std::int64_t gid;
};

// The members of the zip archive at `path` as its central directory lists them, names taken
// as UTF-8; throws std::runtime_error when it cannot be read.
std::vector<Listed> listZip(const std::string& path);

}  // namespace zipfixture
