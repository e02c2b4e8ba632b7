// The install journal's reader on arbitrary bytes: whatever it accepts names a backup folder
// inside "Backups", and writes back to a journal that reads as the same record.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "installer/engine/journal.h"

namespace {

void require(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<installer::JournalRecord> record = installer::decodeJournal(text);
    if (!record) return 0;
    const std::string& backup = record->backup;
    require(!backup.empty() && backup != "." && backup != ".." &&
            backup.find('/') == std::string::npos && backup.find('\0') == std::string::npos);
    require(installer::decodeJournal(installer::encodeJournal(*record)) == record);
    return 0;
}
