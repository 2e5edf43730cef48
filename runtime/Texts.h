// The platform's own texts, as the user reads them (UTF-8).
#pragma once

namespace morravix::texts {

inline constexpr const char* kApplicationTitle = "Morravix";

// Number conversion.
inline constexpr const char* kNotAnInteger = "'%s' は整数ではありません";

// Settings file.
inline constexpr const char* kCannotWrite = "%s に書き込めません";

// I/O errors by code.
inline constexpr const char* kIoFileNotFound = "ﾌｧｲﾙが見つかりません";         // 2
inline constexpr const char* kIoInvalidFileName = "不正なﾌｧｲﾙ名です";          // 3
inline constexpr const char* kIoTooManyOpenFiles = "ｵｰﾌﾟﾝしたﾌｧｲﾙが多すぎます"; // 4
inline constexpr const char* kIoAccessDenied = "ﾌｧｲﾙへのｱｸｾｽが拒否されました"; // 5
inline constexpr const char* kIoReadPastEnd = "ﾌｧｲﾙの末尾以降を読み込みました"; // 100
inline constexpr const char* kIoDiskFull = "ﾃﾞｨｽｸがいっぱいです";               // 101
inline constexpr const char* kIoNotNumeric = "入力値が数値ではありません";      // 106
inline constexpr const char* kIoOther = "I/O ｴﾗｰ (%d)";

// Images.
inline constexpr const char* kCannotOpenFile = "ﾌｧｲﾙ %s は開けません";
inline constexpr const char* kInvalidBitmap = "ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です";
inline constexpr const char* kStreamReadError = "ｽﾄﾘｰﾑからの読み込みｴﾗｰ";
inline constexpr const char* kInvalidImageSize = "ｲﾒｰｼﾞｻｲｽﾞが正しくありません";

// X11: no X server to show the saver on (%s: the display's name, or kDisplayNotSet).
inline constexpr const char* kCannotOpenDisplay = "cannot open display: %s";
inline constexpr const char* kDisplayNotSet = "DISPLAY is not set";

// Linux: what `morravix --help` prints (%s: the program's name).
inline constexpr const char* kLinuxUsage =
    "usage: %s [SWITCH]\n"
    "  /s, -s, or none    the saver, full screen over a snapshot of the desktop\n"
    "  /c, -c             the settings dialog\n"
    "  /p WINDOW, -p WINDOW\n"
    "                     the saver inside that X window (decimal, or $ hexadecimal)\n"
    "  -root, --root      the saver inside the window xscreensaver lends\n"
    "                     (XSCREENSAVER_WINDOW), else on the desktop; only xscreensaver\n"
    "                     or SIGTERM ends it\n"
    "  /a                 change the saver password (nothing on Linux)\n"
    "  -h, --help         this text\n"
    "  --version          the version\n";

// Floating-point faults of the runtime.
inline constexpr const char* kInvalidFloatOperation = "浮動小数点演算が不正です";

} // namespace morravix::texts
