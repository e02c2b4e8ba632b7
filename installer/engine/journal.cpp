/*
 * Turns the record of a swap into JSON text and back, and keeps that text in a file of the support
 * folder. Decoding is all or nothing: one missing or malformed part yields nullopt, which
 * InstallJournal::read turns into a raised failure. Changes to the disk go through the
 * InstallOperations given at construction, held by reference, so it must outlive the journal
 * object; looking and reading go straight to the platform functions.
 */
#include "installer/engine/journal.h"

#include <system_error>

#include "installer/engine/install_failure.h"
#include "installer/engine/manual_restore.h"
#include "installer/engine/support_folder.h"
#include "platform/json.h"

namespace installer {
namespace {

// decodeJournal accepts this one value, so a change to the record's shape needs a new number, or
// old and new records could be mistaken for each other.
constexpr int kVersion = 1;
constexpr std::size_t kLargestJournal = 64 * 1024;

// Device 16 with inode 42 becomes [16,42]; no identity becomes null, which decodeItem accepts for
// "earlier" but not for "placed".
platform::Json encodeIdentity(const std::optional<platform::ItemIdentity>& identity) {
    if (!identity) return nullptr;
    return platform::Json::array({identity->device, identity->inode});
}

platform::Json encodeItem(const JournalItem& item) {
    return {{"earlier", encodeIdentity(item.earlier)}, {"placed", encodeIdentity(item.placed)}};
}

// [16,-1], [16,4.5] and [16] all give nullopt, and so does null; the caller has to tell an absent
// identity from a malformed one.
std::optional<platform::ItemIdentity> decodeIdentity(const platform::Json& value) {
    if (!value.is_array() || value.size() != 2 || !value[0].is_number_unsigned() ||
        !value[1].is_number_unsigned()) {
        return std::nullopt;
    }
    return platform::ItemIdentity{value[0].get<std::uint64_t>(), value[1].get<std::uint64_t>()};
}

std::optional<JournalItem> decodeItem(const platform::Json& record, const char* name) {
    auto item = record.find(name);
    if (item == record.end() || !item->is_object()) return std::nullopt;
    auto earlier = item->find("earlier");
    auto placed = item->find("placed");
    if (earlier == item->end() || placed == item->end()) return std::nullopt;
    std::optional<platform::ItemIdentity> placedIdentity = decodeIdentity(*placed);
    std::optional<platform::ItemIdentity> earlierIdentity = decodeIdentity(*earlier);
    // Null is the one accepted way to say that nothing was installed before. A malformed "earlier"
    // fails the whole item, since passing it on as absent would hide that there was something to
    // put back.
    if (!placedIdentity || (!earlier->is_null() && !earlierIdentity)) return std::nullopt;
    return JournalItem{earlierIdentity, *placedIdentity};
}

// A single name, so that the backup folder stays inside kBackupsFolder.
bool isFolderName(const platform::Json& value) {
    if (!value.is_string()) return false;
    const std::string& name = value.get_ref<const std::string&>();
    // The explicit length 2 keeps the NUL byte in the search set. A name holding one is refused
    // like a name with a slash, because a system call would see the path end there.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

}  // namespace

// The envelope's member is named "manifest" in the file, as earlier installers wrote and read it.
std::string encodeJournal(const JournalRecord& record) {
    return platform::writeJson({{"version", kVersion},
                                {"backup", record.backup},
                                {"panel", encodeItem(record.panel)},
                                {"manifest", encodeItem(record.envelope)}}) +
           "\n";
}

std::optional<JournalRecord> decodeJournal(std::string_view text) {
    std::optional<platform::Json> parsed = platform::parseJsonObject(text);
    if (!parsed) return std::nullopt;
    const platform::Json& record = *parsed;
    auto version = record.find("version");
    auto backup = record.find("backup");
    // The type is tested before the value, so a version written as 1.0 or as the string "1" is
    // refused.
    if (version == record.end() || !version->is_number_integer() || *version != kVersion ||
        backup == record.end() || !isFolderName(*backup)) {
        return std::nullopt;
    }
    std::optional<JournalItem> panel = decodeItem(record, "panel");
    std::optional<JournalItem> envelope = decodeItem(record, "manifest");
    if (!panel || !envelope) return std::nullopt;
    return JournalRecord{backup->get<std::string>(), *panel, *envelope};
}

InstallJournal::InstallJournal(const std::string& support, const InstallOperations& operations)
    : support_(support),
      path_(platform::joinPath(support, "install.journal")),
      temporary_(platform::joinPath(support, "install.journal.new")),
      operations_(operations) {}

bool InstallJournal::present() const {
    return platform::identityNoFollow(path_).has_value();
}

JournalRecord InstallJournal::read() const {
    std::optional<JournalRecord> record;
    try {
        record = decodeJournal(platform::readFileUpTo(path_, kLargestJournal));
    } catch (const std::system_error&) {
        // A journal that cannot be read (a link, a folder or a FIFO in its place, or a file
        // larger than any journal) is not ours.
    }
    // The dereference below relies on reject never returning.
    if (!record) reject(unreadableJournalMessage(path_, backupsFolderOf(support_)));
    return *record;
}

void InstallJournal::write(const JournalRecord& record) const {
    // The order matters: the contents are flushed under the temporary name, the rename then
    // publishes them, and the folder flush makes the rename last. Renaming before the contents are
    // on disk could leave a damaged journal after a power cut.
    operations_.writeDurably(temporary_, encodeJournal(record));
    operations_.move(temporary_, path_);
    operations_.syncFolder(support_);
}

void InstallJournal::remove() const {
    operations_.remove(path_);
    // Without this flush the removed name could reappear after a power cut, and the next run would
    // take a finished install for an interrupted one.
    operations_.syncFolder(support_);
}

void InstallJournal::discardUnfinishedWrite() const {
    if (platform::identityNoFollow(temporary_)) operations_.remove(temporary_);
}

}  // namespace installer
