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

// The guide among the resources.
inline constexpr const char* kGuideFile = "Huong_dan_cai_dat.html";

// The command line.

// The program's usage, Vietnamese with the English beside: printed by --help, and on
// standard error for arguments it does not take.
inline constexpr const char* kUsage =
    "Cách dùng (usage): velmora-installer [--unattended | --help | --version]\n"
    "  không có đối số (no arguments): cửa sổ cài đặt (the installer window)\n"
    "  --unattended: cài không cần cửa sổ; từng bước in ra đầu ra chuẩn; mã thoát 0 khi\n"
    "      thành công, 1 khi bị từ chối hoặc gặp lỗi (mô tả in ra lỗi chuẩn)\n"
    "      (install without a window; progress on standard output; exit status 0 on\n"
    "      success, 1 on a refusal or a failure, described on standard error)\n"
    "  --help: in hướng dẫn này (print this usage)\n"
    "  --version: in phiên bản Velmora Panel mà bộ cài này cài\n"
    "      (print the version of Velmora Panel this installer installs)\n";
// --version prints this, a space and the version of the release the bundle installs.
inline constexpr const char* kProgramName = "velmora-installer";

// Messages. Every text from here to the end of the file is one the user can read, and the
// guide explains each of them (a test checks).

// Status line.
inline constexpr const char* kReady = "Sẵn sàng cài đặt.";
inline constexpr const char* kPhotoshopRunning =
    "Photoshop đang mở. Hãy lưu ảnh, thoát Photoshop rồi bấm Cài lại.";
inline constexpr const char* kPhotoshopMissing =
    "Chưa tìm thấy Photoshop 2026 (27.x). Cài Photoshop phù hợp trước hoặc liên hệ Velmora.";
inline constexpr const char* kInstalled = "Cài đặt thành công.";
// The bundle holds no resources folder beside the program.
inline constexpr const char* kResourcesMissing =
    "Không tìm thấy tài nguyên của bộ cài. Hãy tải lại bộ cài từ Velmora.";
// A failure that carries no description of its own.
inline constexpr const char* kUnknownFailure =
    "Cài đặt gặp lỗi không xác định. Hãy thử lại hoặc liên hệ Velmora.";

// Success alert.
inline constexpr const char* kAlertTitle = "Đã cài Velmora Panel";
inline constexpr const char* kAlertText =
    "Mở Photoshop → Window → Extensions (Legacy) → Velmora Panel.";
inline constexpr const char* kAlertBackup = "\nBản cũ đã được sao lưu an toàn.";
inline constexpr const char* kAlertButton = "Đã hiểu";

// Messages added for the command line.

// The window started where there is no display to show it on.
inline constexpr const char* kNoDisplay =
    "Không có màn hình để mở cửa sổ cài đặt; hãy chạy với --unattended để cài không cần "
    "cửa sổ. (No display for the installer window; run with --unattended to install "
    "without one.)";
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

}  // namespace installer::app::texts
