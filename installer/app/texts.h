// Every text the installer's window and its unattended mode show, in Vietnamese, exactly as
// shown. The engine's own progress and failure texts live with the engine.
#pragma once

namespace installer::app::texts {

// Window and menu.
inline constexpr const char* kWindowTitle = "Cài Velmora Panel";
inline constexpr const char* kMenuTitle = "Velmora Installer";
inline constexpr const char* kQuit = "Thoát bộ cài";

// Header.
inline constexpr const char* kMonogram = "VP";
inline constexpr const char* kEyebrow = "VELMORA / MACOS INSTALLER";
inline constexpr const char* kTitleFirst = "Velmora";
inline constexpr const char* kTitleSecond = "Panel";
// The version chip: the release's version, then this.
inline constexpr const char* kVersionSuffix = "  ·  ARM & INTEL";

// Requirements card.
inline constexpr const char* kRequirementsHeading = "YÊU CẦU HỆ THỐNG";
inline constexpr const char* kRequirements = "macOS 14+  ·  Photoshop 2026 (27.x)";
inline constexpr const char* kScopeHeading = "CÀI CHO TÀI KHOẢN HIỆN TẠI";
inline constexpr const char* kScope = "Không cần mật khẩu quản trị";

// The steps heading is "Bắt đầu trong", the number of steps, "bước".
inline constexpr const char* kStepsHeadingStart = "Bắt đầu trong";
inline constexpr const char* kStepsHeadingEnd = "bước";

struct Step {
    const char* number;
    const char* title;
    const char* description;
};
inline constexpr Step kSteps[] = {
    {"01", "Chuẩn bị Photoshop", "Lưu ảnh đang làm và thoát Photoshop."},
    {"02", "Cài Velmora Panel", "Bản cũ được sao lưu tự động."},
    {"03", "Mở panel", "Window → Extensions (Legacy)\n→ Velmora Panel trong Photoshop."},
};

// Buttons and footer.
inline constexpr const char* kInstall = "Cài Velmora Panel";
inline constexpr const char* kDone = "Hoàn tất";
inline constexpr const char* kGuide = "Mở hướng dẫn chi tiết";
inline constexpr const char* kSupportHeading = "HỖ TRỢ VELMORA";
inline constexpr const char* kSupportContact = "(028) 7300 0000  ·  hotro@velmora.vn";

// The command line.

// The program's usage, Vietnamese with the English beside: printed by --help, and on
// standard error for arguments it does not take.
inline constexpr const char* kUsage =
    "Cách dùng (usage): velmora-installer [--unattended [--replace-unverified] |\n"
    "                   --status [--json] | --check-payload | --help | --version]\n"
    "  không có đối số (no arguments): cửa sổ cài đặt (the installer window)\n"
    "  --unattended: cài không cần cửa sổ; từng bước in ra đầu ra chuẩn; mã thoát 0 khi\n"
    "      thành công, 1 khi bị từ chối hoặc gặp lỗi (mô tả in ra lỗi chuẩn)\n"
    "      (install without a window; progress on standard output; exit status 0 on\n"
    "      success, 1 on a refusal or a failure, described on standard error)\n"
    "  --replace-unverified: dành cho bộ phận hỗ trợ; bản đang cài không xác minh được chữ\n"
    "      ký sẽ được chuyển vào thư mục sao lưu (không xóa) rồi cài bản mới, trừ khi bản\n"
    "      đó ghi phiên bản mới hơn\n"
    "      (for support staff: an installation whose signature does not verify is moved\n"
    "      into a backup folder, never deleted, and replaced, unless it names a newer\n"
    "      version)\n"
    "  --status: tình trạng cài đặt cho bộ phận hỗ trợ, không thay đổi gì; --json: một đối\n"
    "      tượng JSON; mã thoát 0 khi bản đã cài xác minh đạt, 1 khi chưa cài hoặc không\n"
    "      đạt, 2 khi không lấy được tình trạng\n"
    "      (the installation's status for support, changing nothing; --json: one JSON\n"
    "      object; exit status 0 when the installed release verifies, 1 when none is\n"
    "      installed or it does not verify, 2 when the status could not be gathered)\n"
    "  --check-payload: kiểm tra gói cài trong bộ cài đúng như khi cài, trong một thư mục\n"
    "      tạm, không đụng tới bản đã cài; in nhận dạng bản phát hành thành một dòng JSON;\n"
    "      mã thoát 0 khi đạt, 1 khi không đạt (lý do in ra lỗi chuẩn)\n"
    "      (prove the bundle's payload exactly as an installation does, in a temporary\n"
    "      folder, touching nothing installed; print the release identity as one JSON line;\n"
    "      exit status 0 when it passes, 1 when it does not, the reason on standard error)\n"
    "  --help: in hướng dẫn này (print this usage)\n"
    "  --version: in phiên bản Velmora Panel mà bộ cài này cài\n"
    "      (print the version of Velmora Panel this installer installs)\n";
// Before the usage on standard error, around the first argument the program does not take
// where it stands.
inline constexpr const char* kUnknownArgumentStart = "Đối số không hợp lệ (unknown argument): “";
inline constexpr const char* kUnknownArgumentEnd = "”\n";

// The status report (--status), one line per fact, for support staff: each line starts with
// its label.
namespace status {
inline constexpr const char* kInstaller = "Bộ cài: Velmora Panel ";
inline constexpr const char* kChannel = "kênh ";
inline constexpr const char* kInstalledRelease = "Bản đã cài: ";
inline constexpr const char* kNothingInstalled = "chưa có.";
inline constexpr const char* kVerified = "; xác minh lại: đạt.";
inline constexpr const char* kNotVerified = "; xác minh lại: không đạt: ";
inline constexpr const char* kUnchecked = "đọc từ tệp, chưa xác minh";
inline constexpr const char* kVersionUnreadable = "không đọc được phiên bản";
// An installed release whose envelope is authentic but whose files differ; what the next run
// does with it follows, unless an interrupted install is to be ended first.
inline constexpr const char* kDamaged = "chữ ký hợp lệ nhưng tệp đã bị thay đổi";
inline constexpr const char* kDamagedReplaced =
    "; lần cài sau sẽ thay bản này và giữ nó trong thư mục sao lưu";
inline constexpr const char* kPhotoshopFound = "Photoshop 2026: tìm thấy tại ";
inline constexpr const char* kPhotoshopNotFound = "Photoshop 2026: không tìm thấy.";
inline constexpr const char* kPhotoshopIsRunning = "Photoshop đang mở: có.";
inline constexpr const char* kPhotoshopNotRunning = "Photoshop đang mở: không.";
inline constexpr const char* kFreeSpace = "Dung lượng trống nơi cài: ";
inline constexpr const char* kSpaceNeeded = "; một lần cài cần hơn ";
inline constexpr const char* kEnough = ": đủ.";
inline constexpr const char* kNotEnough = ": không đủ.";
inline constexpr const char* kBackup = "Bản sao lưu: ";
inline constexpr const char* kNoBackup = "Bản sao lưu: không có.";
inline constexpr const char* kBackupVersion = "bản ";
inline constexpr const char* kLeftoverStaging = "Thư mục tạm còn sót (lần cài sau sẽ xóa): ";
// An interrupted install's journal (its path follows), then what the next run does with it.
inline constexpr const char* kUnfinishedJournal = "Lần cài bị gián đoạn: ";
inline constexpr const char* kHistory = "Lịch sử: ";
inline constexpr const char* kNoHistory = "Lịch sử: chưa có lần chạy nào.";
inline constexpr const char* kHistoryUnreadableLine = "Lịch sử: một dòng không đọc được.";
inline constexpr const char* kHistoryUnreadable = "Lịch sử: không đọc được: ";
inline constexpr const char* kWindow = "cửa sổ";
inline constexpr const char* kUnattended = "không cửa sổ";
inline constexpr const char* kOutcomeInstalled = "đã cài";
inline constexpr const char* kOutcomeRefused = "bị từ chối";
inline constexpr const char* kOutcomeFailed = "lỗi";
inline constexpr const char* kRecovered = "đã khôi phục lần cài bị gián đoạn trước đó";
// What that recovery set aside went into this backup folder.
inline constexpr const char* kRecoveryBackup = "mục bị thay chỗ được giữ tại ";
// The run set aside an earlier installation that did not verify; the verifier's reason follows.
inline constexpr const char* kRepaired = "đã thay bản cũ không xác minh được (giữ trong sao lưu): ";
inline constexpr const char* kSeconds = " giây";
inline constexpr const char* kEarlier = "bản cũ ";
inline constexpr const char* kBackupMade = "sao lưu tại ";
// Standard error, with exit status 2, when the status itself cannot be gathered.
inline constexpr const char* kUnavailable = "Không lấy được tình trạng cài đặt: ";
// Whether another run holds the install lock.
inline constexpr const char* kInstallRunning = "Lượt cài đang chạy: có.";
inline constexpr const char* kNoInstallRunning = "Lượt cài đang chạy: không.";
// The installed release while an install runs, told as its manifest names it.
inline constexpr const char* kNotCheckedWhileRunning =
    "; xác minh lại: chưa, vì một lượt cài đang chạy; hãy chạy lại lệnh này khi lượt đó kết "
    "thúc.";
inline constexpr const char* kRunningStaging = "Thư mục tạm của lượt cài đang chạy: ";
inline constexpr const char* kRunningJournal = "Nhật ký của lượt cài đang chạy: ";
// An installation that does not verify because an install was interrupted part-way; the line
// about the journal says what the next run does.
inline constexpr const char* kNotVerifiedInterrupted =
    "; xác minh lại: không đạt vì lần cài trước bị gián đoạn giữa chừng (xem dòng “Lần cài bị "
    "gián đoạn”).";
// What the next run does with an interrupted install's journal.
inline constexpr const char* kNextRunEndsJournal =
    "; bản đang cài xác minh đạt nên lần cài sau chỉ xóa nhật ký này, không di chuyển gì.";
// The backup folder the journal names follows.
inline constexpr const char* kNextRunFindsNothing =
    "; lần cài sau chỉ xóa nhật ký này, không di chuyển gì: không còn bản cũ nào để đưa về trong ";
inline constexpr const char* kNextRun = "; lần cài sau sẽ ";
// The installed items set aside follow.
inline constexpr const char* kSetAside = "chuyển ";
inline constexpr const char* kSetAsideEnd = " đang ở chỗ cài vào một thư mục sao lưu mới";
// The earlier items put back, then the backup folder they come from, follow.
inline constexpr const char* kPutBack = "đưa ";
inline constexpr const char* kPutBackFrom = " từ ";
inline constexpr const char* kPutBackEnd = " về chỗ cài";
inline constexpr const char* kNextRunEnd = ", rồi xóa nhật ký này; không xóa gì khác.";
// The message the next run stops with follows, then kQuoteEnd.
inline constexpr const char* kNextRunRefuses =
    "; lần cài sau sẽ dừng mà không thay đổi gì, với thông báo: “";
inline constexpr const char* kQuoteEnd = "”.";
// Leftover staging folders when the next run stops before it removes them.
inline constexpr const char* kLeftoverStagingKept =
    "Thư mục tạm còn sót (lần cài sau dừng trước khi xóa, xem dòng “Lần cài bị gián đoạn”): ";
// A backup folder with nothing in it.
inline constexpr const char* kBackupEmpty =
    "trống: bản cũ từng được sao lưu ở đây đã được đưa về chỗ cài khi một lần cài lỗi được "
    "hoàn tác hoặc khi một lần cài bị gián đoạn được khôi phục";
}  // namespace status

// Messages. Every text from here to the end of the file is one the user can read, and the
// guide explains each of them (a test checks).

// Status line.
inline constexpr const char* kReady = "Sẵn sàng cài đặt.";
// Photoshop runs when the window's button is pressed.
inline constexpr const char* kWindowPhotoshopRunning =
    "Photoshop đang mở. Hãy lưu ảnh, thoát Photoshop rồi bấm Cài lại.";
inline constexpr const char* kPhotoshopMissing =
    "Chưa tìm thấy Photoshop 2026 (27.x). Cài Photoshop phù hợp trước hoặc liên hệ Velmora.";
inline constexpr const char* kInstallSucceeded = "Cài đặt thành công.";
// The bundle holds no resources folder beside the program.
inline constexpr const char* kResourcesMissing =
    "Không tìm thấy tài nguyên của bộ cài. Hãy tải lại bộ cài từ Velmora.";
// A failure that carries no description of its own.
inline constexpr const char* kUnknownFailure =
    "Cài đặt gặp lỗi không xác định. Hãy thử lại hoặc liên hệ Velmora.";
// A failure of the system (a file, a folder, a program the installer runs) that no sentence of
// the engine's explains; the engine's detail separator and the system's description follow.
inline constexpr const char* kSystemFailure =
    "Hãy chạy lại bộ cài; nếu vẫn lỗi, hãy gọi Velmora và đọc phần chi tiết. Bộ cài gặp lỗi của "
    "hệ thống.";

// Success alert.
inline constexpr const char* kAlertTitle = "Đã cài Velmora Panel";
inline constexpr const char* kAlertText =
    "Mở Photoshop → Window → Extensions (Legacy) → Velmora Panel.";
inline constexpr const char* kAlertBackup = "\nBản cũ đã được sao lưu an toàn.";
// After the backup sentence, when the earlier installation did not verify and was set aside.
inline constexpr const char* kAlertRepaired =
    "\nBản cũ trên máy đã bị hỏng (có tệp bị sửa, bị xóa hoặc bị thêm) nên đã được thay; bản "
    "hỏng vẫn được giữ trong thư mục sao lưu.";
inline constexpr const char* kAlertReplacedUnverified =
    "\nBản cũ trên máy không xác minh được là của Velmora; bản đó vẫn được giữ trong thư mục "
    "sao lưu.";
inline constexpr const char* kAlertButton = "Đã hiểu";

// Messages added for the command line.

// The window started where there is no display to show it on.
inline constexpr const char* kNoDisplay =
    "Không có màn hình để mở cửa sổ cài đặt; hãy chạy với --unattended để cài không cần "
    "cửa sổ. (No display for the installer window; run with --unattended to install "
    "without one.)";
// The unattended mode could not write its line of the history (the reason follows); the
// installation's outcome stands.
inline constexpr const char* kHistoryNotWritten =
    "Không ghi được lịch sử cài đặt (việc cài đặt không bị ảnh hưởng): ";
// The unattended mode's refusals: there is no button to press again, only the command.
inline constexpr const char* kCommandPhotoshopRunning =
    "Photoshop đang mở. Hãy lưu ảnh, thoát Photoshop rồi chạy lại lệnh này.";
inline constexpr const char* kCommandPhotoshopMissing =
    "Chưa tìm thấy Photoshop 2026 (27.x). Cài Photoshop phù hợp rồi chạy lại lệnh này, hoặc "
    "liên hệ Velmora.";

// Messages added for the window.

// The alert when the guide cannot be opened: its title, then one of the sentences, each
// followed by the guide's full path.
inline constexpr const char* kGuideAlertTitle = "Không mở được hướng dẫn";
inline constexpr const char* kGuideOpenInBrowser = "Hãy mở tệp này bằng trình duyệt web:\n";
inline constexpr const char* kGuideMissing =
    "Bộ cài thiếu tệp hướng dẫn. Hãy tải lại bộ cài từ Velmora. Tệp cần có ở:\n";
// The status line's tooltip and accessible description: how to see all of what it says.
inline constexpr const char* kStatusHint = "Bấm vào dòng này để xem toàn bộ thông báo và chép lại.";
// The view of the status line's whole text: its title, the advice above the text, and its
// buttons; the copy button's title once the text is on the clipboard.
inline constexpr const char* kMessageTitle = "Toàn bộ thông báo";
inline constexpr const char* kMessageAdvice =
    "Khi gọi hoặc viết thư cho Velmora, hãy đọc nguyên văn thông báo dưới đây, hoặc chép nó "
    "bằng nút bên dưới rồi dán vào thư.";
inline constexpr const char* kCopyMessage = "Chép thông báo";
inline constexpr const char* kMessageCopied = "Đã chép thông báo";
inline constexpr const char* kCloseMessage = "Đóng";

// Every message above, for the guide, which explains each (a test checks that the guide does,
// and that no text after "Messages." is missing here).
inline constexpr const char* kMessages[] = {kReady,
                                            kWindowPhotoshopRunning,
                                            kPhotoshopMissing,
                                            kInstallSucceeded,
                                            kResourcesMissing,
                                            kUnknownFailure,
                                            kSystemFailure,
                                            kAlertTitle,
                                            kAlertText,
                                            kAlertBackup,
                                            kAlertRepaired,
                                            kAlertReplacedUnverified,
                                            kAlertButton,
                                            kNoDisplay,
                                            kHistoryNotWritten,
                                            kCommandPhotoshopRunning,
                                            kCommandPhotoshopMissing,
                                            kGuideAlertTitle,
                                            kGuideOpenInBrowser,
                                            kGuideMissing,
                                            kStatusHint,
                                            kMessageTitle,
                                            kMessageAdvice,
                                            kCopyMessage,
                                            kMessageCopied,
                                            kCloseMessage};

}  // namespace installer::app::texts
