// Every text the engine shows the user, in Vietnamese, exactly as the installer's window
// shows it.
#pragma once

namespace installer::messages {

// Failures.
// A component of a folder the installer uses is a link, a file or not a folder.
inline constexpr const char* kUnsafeFolder =
    "Thư mục cài đặt không an toàn. Liên hệ Velmora để được hỗ trợ.";
// The lock file cannot be opened, created or locked.
inline constexpr const char* kLockNotCreated = "Không thể tạo khóa cài đặt.";
// Another install holds the lock.
inline constexpr const char* kAnotherInstall =
    "Một lượt cài đặt khác đang chạy. Hãy chờ lượt đó kết thúc.";
// 1,200,000,000 free bytes or fewer.
inline constexpr const char* kNoSpace =
    "Cần ít nhất 1,2 GB dung lượng trống để cài đặt và sao lưu.";
// A packed file differs from its pinned digest, or cannot be opened as a regular file (then
// kDetail and the system's description follow).
inline constexpr const char* kTampered =
    "Bộ cài thiếu tệp hoặc đã bị thay đổi. Hãy tải lại từ Velmora.";
// A child program outlived its time limit.
inline constexpr const char* kTooLong = "Thao tác quá lâu. Hãy thử lại hoặc liên hệ Velmora.";
// A child program failed; its error output follows.
inline constexpr const char* kCheckFailed = "Không thể hoàn tất kiểm tra bộ cài. ";
// The staged release is not the pinned one.
inline constexpr const char* kWrongRelease =
    "Không đúng bản phát hành Velmora dành cho bộ cài này.";
// The staged release's inventory lacks a file the panel's helper requires, so the installed
// panel would never work; kDetail, kRuntimeFilesUnlisted and the unlisted paths follow.
inline constexpr const char* kIncompleteRelease =
    "Hãy gọi bộ phận hỗ trợ Velmora: (028) 7300 0000 để nhận bộ cài khác. Bản Velmora Panel "
    "trong bộ cài này thiếu tệp cần để chạy nên không được cài; chưa thay dữ liệu.";
// The helper's own words for such a release, before the unlisted paths.
inline constexpr const char* kRuntimeFilesUnlisted = "Incomplete runtime inventory: ";
// Photoshop was opened while the install ran, after the window's or the command line's own
// check: the name a running program of this user goes by holds "photoshop" in any letter case
// (`namesPhotoshop`), that name being the identifier of the application bundle its executable
// lies in, or, outside a bundle, the executable's file name (`platform::programIdentifier`).
inline constexpr const char* kPhotoshopOpenedDuringInstall =
    "Photoshop vừa được mở. Hãy lưu ảnh và thoát Photoshop trước khi cài lại.";
// The installed panel or manifest is a symbolic link.
inline constexpr const char* kUnsafeInstalledPath =
    "Đường dẫn bản cũ không an toàn. Chưa thay dữ liệu.";
// An installed manifest without its panel.
inline constexpr const char* kPanelMissing =
    "Bản cũ thiếu thư mục panel. Liên hệ Velmora trước khi cài lại.";
// The installed release's report is not usable.
inline constexpr const char* kInstalledUnverified =
    "Không xác minh được bản cũ; chưa thay dữ liệu.";
// The installed release's envelope is proven by no key this installer trusts, or cannot be
// read: not Velmora's, or signed with a key retired before this installer was built.
inline constexpr const char* kInstalledNotAuthentic =
    "Bản Velmora Panel trên máy không do Velmora ký, hoặc được ký bằng khóa mà bộ cài này "
    "không còn nhận. Chưa thay dữ liệu. Hãy gọi bộ phận hỗ trợ Velmora: (028) 7300 0000.";
// An installed release of the same version with another helper interface.
inline constexpr const char* kHelperInterface =
    "Giao diện trình trợ giúp của bản cũ không tương thích. Chưa thay dữ liệu.";
// The installed release is newer than this installer's; its version stands between the two.
inline constexpr const char* kNewerInstalledStart = "Máy đang dùng bản mới hơn ";
inline constexpr const char* kNewerInstalledEnd =
    ". Bộ cài không hạ phiên bản; hãy dùng bộ cài mới nhất từ Velmora.";
// An undo step failed; the backup folder's path follows, when it holds something, then the
// sentence that keeps the backups.
inline constexpr const char* kManualRestoreStart = "Cài đặt lỗi; cần khôi phục thủ công từ ";
inline constexpr const char* kManualRestoreEnd = ". Liên hệ Velmora.";
// An undo step failed with nothing backed up; the paths of what was left follow.
inline constexpr const char* kLeftInPlaceStart = "Cài đặt lỗi; cần gỡ thủ công bản cài dở còn ở ";
inline constexpr const char* kLeftInPlaceEnd = ". Liên hệ Velmora.";
// Neither: the details that follow say what is missing.
inline constexpr const char* kManualRestore =
    "Cài đặt lỗi; cần khôi phục thủ công. Liên hệ Velmora.";
// A symbolic link at an installed location or in the backup folder of an interrupted
// install; follows the manual-restore message, naming it.
inline constexpr const char* kStrangerStart = "Có mục lạ tại ";
inline constexpr const char* kStrangerEnd = "; bộ cài không động tới.";
// The journal of an interrupted install cannot be read; its path follows, then, when a backup
// folder holds something, the sentence that keeps the backups.
inline constexpr const char* kJournalUnreadableStart = "Không đọc được nhật ký cài đặt ";
inline constexpr const char* kJournalUnreadableEnd = ". Liên hệ Velmora.";
// The installed locations, the staging folder and the backup folder are not on one volume,
// so the swap could not be made of renames.
inline constexpr const char* kSeparateVolumes =
    "Thư mục cài đặt và thư mục sao lưu nằm trên hai ổ đĩa khác nhau nên không thể cài an "
    "toàn. Chưa thay dữ liệu. Liên hệ Velmora để được hỗ trợ.";
// A move that putting back an interrupted install needs cannot be made (a folder this user
// may not write into, another volume), so nothing was changed; the path at fault and the
// system's reason follow.
inline constexpr const char* kRecoveryBlocked =
    "Hãy sửa quyền truy cập của thư mục nêu ở cuối thông báo này rồi chạy lại bộ cài, hoặc gọi "
    "Velmora. Bộ cài chưa thay đổi gì. Không thể đưa bản cũ về chỗ vì: ";
// After a message that sends the user to restore by hand, when a backup folder holds
// something.
inline constexpr const char* kKeepBackups = "Không xóa thư mục sao lưu.";
// The volume filled up, or the user's quota was reached, while the staging folder was made and
// the packed files copied into it; the system's description follows, after kDetail.
inline constexpr const char* kStagingNoSpace =
    "Hãy giải phóng dung lượng ổ đĩa (xóa bớt tệp, dọn Thùng rác) để trống ít nhất 1,2 GB rồi "
    "chạy lại bộ cài. Ổ đĩa đã đầy khi bộ cài đang chuẩn bị bản mới; chưa thay dữ liệu.";
// Between a message of ours and the system's description of what went wrong.
inline constexpr const char* kDetail = " Chi tiết: ";

// A panel folder installed without its envelope beside it (told by the status report).
inline constexpr const char* kEnvelopeMissing =
    "Bản cũ thiếu tệp VelmoraPanel.release.json bên cạnh thư mục panel.";

// Progress, in the order the transaction reports it. The first is reported only when an
// interrupted install is put back.
inline constexpr const char* kRecovering = "Đang khôi phục bản cũ sau lần cài bị gián đoạn…";
inline constexpr const char* kChecking = "Đang kiểm tra bộ cài…";
inline constexpr const char* kPreparing = "Đang chuẩn bị Velmora Panel…";
inline constexpr const char* kSwapping = "Đang sao lưu bản cũ và cài bản mới…";

// Success with a warning: the release is installed and proven in place, but a flush or the
// journal's removal failed afterwards; the system's detail follows.
inline constexpr const char* kInstalledWithWarning =
    "Velmora Panel đã được cài và kiểm tra xong; bạn không cần làm gì thêm. Lần chạy bộ cài "
    "sau sẽ tự dọn dẹp nốt. Chi tiết: ";

// Every text above, for the guide, which explains each (a test checks that the guide does, and
// that no text of this header is missing here).
inline constexpr const char* kAll[] = {kUnsafeFolder,
                                       kLockNotCreated,
                                       kAnotherInstall,
                                       kNoSpace,
                                       kTampered,
                                       kTooLong,
                                       kCheckFailed,
                                       kWrongRelease,
                                       kIncompleteRelease,
                                       kRuntimeFilesUnlisted,
                                       kPhotoshopOpenedDuringInstall,
                                       kUnsafeInstalledPath,
                                       kPanelMissing,
                                       kInstalledUnverified,
                                       kInstalledNotAuthentic,
                                       kHelperInterface,
                                       kNewerInstalledStart,
                                       kNewerInstalledEnd,
                                       kManualRestoreStart,
                                       kManualRestoreEnd,
                                       kLeftInPlaceStart,
                                       kLeftInPlaceEnd,
                                       kManualRestore,
                                       kStrangerStart,
                                       kStrangerEnd,
                                       kJournalUnreadableStart,
                                       kJournalUnreadableEnd,
                                       kSeparateVolumes,
                                       kRecoveryBlocked,
                                       kKeepBackups,
                                       kStagingNoSpace,
                                       kDetail,
                                       kEnvelopeMissing,
                                       kRecovering,
                                       kChecking,
                                       kPreparing,
                                       kSwapping,
                                       kInstalledWithWarning};

}  // namespace installer::messages
