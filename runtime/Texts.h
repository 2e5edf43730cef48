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

// X11: no X server to show the saver on (%s: the display's name).
inline constexpr const char* kCannotOpenDisplay = "ディスプレイ %s を開けません";

// Floating-point faults of the runtime.
inline constexpr const char* kInvalidFloatOperation = "浮動小数点演算が不正です";

} // namespace morravix::texts
