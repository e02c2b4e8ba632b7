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

// The guide among the resources.
inline constexpr const char* kGuideFile = "Huong_dan_cai_dat.html";

// Messages added for the window.

// The alert when the guide cannot be opened: its title, then one of the sentences, each
// followed by the guide's full path.
inline constexpr const char* kGuideAlertTitle = "Không mở được hướng dẫn";
inline constexpr const char* kGuideOpenInBrowser = "Hãy mở tệp này bằng trình duyệt web:\n";
inline constexpr const char* kGuideMissing =
    "Bộ cài thiếu tệp hướng dẫn. Hãy tải lại bộ cài từ Velmora. Tệp cần có ở:\n";

}  // namespace installer::app::texts
