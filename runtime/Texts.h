// The platform's own texts, as the user reads them (UTF-8).
#pragma once

namespace morravix::texts {

inline constexpr const char* kApplicationTitle = "Morravix";

// Number conversion.
inline constexpr const char* kNotAnInteger = "'%s' は整数ではありません";

// Settings file.
inline constexpr const char* kCannotWrite = "%s に書き込めません";
// A settings file is read whole up to 16 MiB; a larger one is refused by reads and writes.
inline constexpr const char* kFileLargerThan16MiB = "%s is larger than 16 MiB";
inline constexpr const char* kLargerThan16MiB = "larger than 16 MiB";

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

// Notes for script authors (morravix-check), where the loading of a script ended and why.
// Frame budget (%s: the frame line, then numbers).
inline constexpr const char* kNoteFileOverWorkLimit = "frame work limit reached: %s holds more than the %s bytes left for frame files";
inline constexpr const char* kNoteFileOverMemoryLimit =
    "frame memory limit reached: %s holds more than the %s bytes that loading can still hold";
inline constexpr const char* kNotePixelsOverWorkLimit = "frame work limit reached: %s is %s x %s, more than the %s pixels left to decode";
inline constexpr const char* kNotePixelsOverMemoryLimit =
    "frame memory limit reached: %s is %s x %s; decoding it takes %s bytes, and loading can still hold %s";
// A frame whose error ends the loading (%s: the frame line); the error itself follows.
inline constexpr const char* kNoteFrameError = "frame file cannot be loaded: %s";
inline constexpr const char* kNoteLineFeedsOnly = "this file has LF line ends only: the format needs CR or CR LF";
inline constexpr const char* kNoteByteOrderMark = "a UTF-8 byte-order mark stands before %s: save the file without it";
// The script path itself (%s: the path).
inline constexpr const char* kNoteNoFile = "no file at %s";
inline constexpr const char* kNoteIsFolder = "%s is a folder";
inline constexpr const char* kNoteNotRegularFile = "%s is not a regular file";

// The tools' own messages (%s: a path, then the system's reason).
inline constexpr const char* kCannotMakeFolder = "cannot make the folder %s: %s";
inline constexpr const char* kImageHasNoPixels = "%s holds no picture";

// X11: no X server to show the saver on (%s: the display's name).
inline constexpr const char* kCannotOpenDisplay = "ディスプレイ %s を開けません";

// Floating-point faults of the runtime.
inline constexpr const char* kInvalidFloatOperation = "浮動小数点演算が不正です";

} // namespace morravix::texts
