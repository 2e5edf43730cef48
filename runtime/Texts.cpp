// The two tables of texts, and the choice between them.
#include "runtime/Texts.h"

namespace morravix {

// The program's original texts; the half-width katakana are part of them.
constinit const Texts kJapaneseTexts{
    .applicationTitle = "Morravix",

    .notAnInteger = "'%s' は整数ではありません",
    .cannotWrite = "%s に書き込めません",
    .ioFileNotFound = "ﾌｧｲﾙが見つかりません",
    .ioInvalidFileName = "不正なﾌｧｲﾙ名です",
    .ioTooManyOpenFiles = "ｵｰﾌﾟﾝしたﾌｧｲﾙが多すぎます",
    .ioAccessDenied = "ﾌｧｲﾙへのｱｸｾｽが拒否されました",
    .ioReadPastEnd = "ﾌｧｲﾙの末尾以降を読み込みました",
    .ioDiskFull = "ﾃﾞｨｽｸがいっぱいです",
    .ioNotNumeric = "入力値が数値ではありません",
    .ioOther = "I/O ｴﾗｰ (%d)",
    .cannotOpenFile = "ﾌｧｲﾙ %s は開けません",
    .invalidBitmap = "ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です",
    .streamReadError = "ｽﾄﾘｰﾑからの読み込みｴﾗｰ",
    .invalidImageSize = "ｲﾒｰｼﾞｻｲｽﾞが正しくありません",
    .cannotOpenDisplay = "ディスプレイ %s を開けません",
    .displayNotSet = "(DISPLAY が設定されていません)",
    .compositorLost = "Wayland コンポジタとの接続が切れました",
    .compositorLacks = "Wayland コンポジタに %s がありません (X11 のディスプレイもありません)",
    .snapshotUnavailable = "画面を取り込めないため黒で表示します (コンポジタに screencopy がなく、KWin のスクリーンショットもデスクトップポータルも応えません)",
    .idleInhibitReason = "スクリーンセーバーの実行中",
    .invalidFloatOperation = "浮動小数点演算が不正です",
    .fileLargerThan16MiB = "%s は 16 MiB を超えています",
    .cannotWriteOver16MiB = "%s に書き込めません (16 MiB を超えています)",

    .settingsCaption = "Morravix パラメータ設定",
    .speedGroup = "Speed",
    .speedFastEnd = "高速",
    .speedSlowEnd = "低速",
    .countGroup = "Morravix数",
    .countFewEnd = "少数",
    .countManyEnd = "多数",
    .stopGroup = "終了条件",
    .stopOnKey = "キー操作",
    .stopOnMouseMove = "マウス移動",
    .stopOnMouseClick = "マウスボタン",
    .okButton = "OK",
    .cancelButton = "Cancel",
    .aboutButton = "About",
    .typeGroup = "Type",
    .typeA = "Type-A",
    .typeB = "Type-B",
    .scriptGroup = "Script File",
    .browseButton = "参照",
    .scriptFilter = "Morravixスクリプト(*.mvs)",

    .aboutCaption = "ﾊﾞｰｼﾞｮﾝ情報",
    .productName = "Morravix",
    .version = "Version  1.02",
    .credit1 = "デスクトップを歩きまわる仲間たち",
    .credit2 = "すべてソフトウェアで描いています",
    .credit3 = "Morravix 開発者一同",

    .noFrameSection = "[PtnDef] の行がありません",
    .noScriptSection = "[ScriptDef] の行がありません",
    .endInFrameSection = "フレーム定義の途中でファイルが終わっています",
    .endInScriptSection = "スクリプト定義の途中でファイルが終わっています",
    .framesFull = "フレームが上限の 100 個に達しました",
    .stepsFull = "ステップが上限の 500 個に達しました",
    .stripFullOneFrame = "フレーム用メモリの上限に達しました: %d 個 (%d x %d)",
    .stripFullFrames = "フレーム用メモリの上限に達しました: %d 個 (%d x %d)",
    .frameNotFound = "フレームのファイルが見つかりません: %s",
    .stepWithoutDash = "ステップの行に \"-\" がありません: %s",
    .badDuration = "表示時間が正の数ではありません: %s",
    .frameBelowZero = "ステップ %s はフレーム %d を指していますが、フレーム番号は 0 から始まります",
    .frameWithNoneLoaded = "ステップ %s はフレーム %d を指していますが、フレームが読み込まれていません",
    .frameWithOneLoaded = "ステップ %s はフレーム %d を指していますが、読み込まれたフレームは 1 個だけです",
    .frameWithFewLoaded = "ステップ %s はフレーム %d を指していますが、読み込まれたフレームは %d 個だけです",
    .noteFileOverWorkLimit = "フレームの作業量の上限に達しました: %s は残り %s バイトを超えています",
    .noteFileOverMemoryLimit = "フレーム用メモリの上限に達しました: %s は読み込み中に保持できる %s バイトを超えています",
    .notePixelsOverWorkLimit = "フレームの作業量の上限に達しました: %s は %s x %s で、残り %s ピクセルを超えています",
    .notePixelsOverMemoryLimit = "フレーム用メモリの上限に達しました: %s は %s x %s で、展開に %s バイト必要ですが、保持できるのは %s バイトです",
    .noteFrameError = "フレームのファイルを読み込めません: %s",
    .noteByteOrderMark = "%s の前に UTF-8 の BOM があります: BOM なしで保存してください",
    .noteFoundConverted = "%s は別の文字コード (Shift-JIS か UTF-8) の名前で見つかりました",
    .scriptOverLimit = "スクリプトファイルが 16 MiB を超えています: 先頭の 16 MiB より後は読みません",
    .frameStretched = "フレーム %s は %s x %s です: 最初のフレームの %s x %s に引き伸ばします",
    .scriptMarkerInFrames = "フレーム定義の中に [ScriptDef] があります: [/PtnDef] が抜けていませんか?",
    .markerInOtherCase = "%s はマーカー %s ではありません: マーカーは大文字と小文字も区別します",
    .frameLineFullPath = "フレームの行 %s は完全パスです: フレームはスクリプトのフォルダから探すので、スクリプトをフォルダなしで指定したときだけ読み込まれます",
    .noteNoFile = "%s にファイルがありません",
    .noteIsFolder = "%s はフォルダです",
    .noteNotRegularFile = "%s は通常のファイルではありません",
    .noFrameLoaded = "%s からフレームを読み込めませんでした: %s",
    .frameSectionEmpty = "フレーム定義にフレームがありません",
    .linuxUsage = "使い方: %s [スイッチ] [オプション 値]...\n"
                  "  /c, -c, なし        設定ダイアログ\n"
                  "  /s, -s             デスクトップのスナップショットの上で全画面のスクリーンセーバー\n"
                  "  /p WINDOW, -p WINDOW\n"
                  "                     その X ウィンドウの中のスクリーンセーバー (10 進数、または $ の 16 進数)\n"
                  "  -root, --root      xscreensaver が貸すウィンドウ (XSCREENSAVER_WINDOW) の中、\n"
                  "                     なければデスクトップの上のスクリーンセーバー。終わらせるのは\n"
                  "                     xscreensaver か SIGTERM だけです\n"
                  "  -speed MS, -count N, -mode a|b, -script PATH\n"
                  "                     スクリーンセーバーを動かすスイッチと一緒に、または単独で (スクリーンセーバー):\n"
                  "                     この回だけ設定ファイルに代わる値\n"
                  "  /a                 パスワードの変更 (Linux では何もしません)\n"
                  "  -h, -help, -?, --help\n"
                  "                     この説明\n"
                  "  --version          バージョン\n"
                  "スイッチは大文字と小文字を区別しません。xscreensaver の外では、誤ったスイッチ、オプション、値が\n"
                  "あるとこの説明を出して終わります (終了コード 2)。xscreensaver の中では 1 行ずつ知らせて無視します。\n",
    .unknownArgument = "不明なスイッチまたはオプション '%s'",
    .optionNeedsValue = "%s には値が必要です",
    .optionWantsNumber = "%s には整数を指定してください ('%s' は使えません)",
    .optionWantsWord = "%s には %s か %s を指定してください ('%s' は使えません)",
    .argumentIgnored = "無視しました: %s",
};

// Written for this program. The dialog's words fit the controls the Japanese ones were
// placed for, at the same font: the ends of the two bars have 24 pixels, a check box's
// caption about 60.
constinit const Texts kEnglishTexts{
    .applicationTitle = "Morravix",

    .notAnInteger = "'%s' is not a whole number",
    .cannotWrite = "Cannot write to %s",
    .ioFileNotFound = "File not found",
    .ioInvalidFileName = "Invalid file name",
    .ioTooManyOpenFiles = "Too many open files",
    .ioAccessDenied = "File access denied",
    .ioReadPastEnd = "Read beyond the end of the file",
    .ioDiskFull = "Disk full",
    .ioNotNumeric = "Input is not a number",
    .ioOther = "I/O error (%d)",
    .cannotOpenFile = "Cannot open the file %s",
    .invalidBitmap = "Invalid bitmap image",
    .streamReadError = "Read error in the image data",
    .invalidImageSize = "Invalid image size",
    .cannotOpenDisplay = "cannot open display: %s",
    .displayNotSet = "DISPLAY is not set",
    .compositorLost = "the connection to the Wayland compositor was lost",
    .compositorLacks = "the Wayland compositor offers no %s (and there is no X11 display)",
    .snapshotUnavailable = "no snapshot of the screen (the compositor offers no screencopy, KWin's screenshot and the desktop portal gave none), so it is black",
    .idleInhibitReason = "The screen saver is running",
    .invalidFloatOperation = "Invalid floating-point operation",
    .fileLargerThan16MiB = "%s is larger than 16 MiB",
    .cannotWriteOver16MiB = "Cannot write to %s (larger than 16 MiB)",

    .settingsCaption = "Morravix Settings",
    .speedGroup = "Speed",
    .speedFastEnd = "Max",
    .speedSlowEnd = "Min",
    .countGroup = "Number of figures",
    .countFewEnd = "Min",
    .countManyEnd = "Max",
    .stopGroup = "Ends on",
    .stopOnKey = "Key press",
    .stopOnMouseMove = "Movement",
    .stopOnMouseClick = "Click",
    .okButton = "OK",
    .cancelButton = "Cancel",
    .aboutButton = "About",
    .typeGroup = "Type",
    .typeA = "Type-A",
    .typeB = "Type-B",
    .scriptGroup = "Script File",
    .browseButton = "Browse",
    .scriptFilter = "Morravix scripts (*.mvs)",

    .aboutCaption = "About Morravix",
    .productName = "Morravix",
    .version = "Version  1.02",
    .credit1 = "Figures that roam your desktop",
    .credit2 = "Drawn pixel for pixel in software",
    .credit3 = "By the Morravix developers",

    .noFrameSection = "no [PtnDef] line",
    .noScriptSection = "no [ScriptDef] line",
    .endInFrameSection = "file ends inside the frame section",
    .endInScriptSection = "file ends inside the script section",
    .framesFull = "100 frames reached",
    .stepsFull = "500 steps reached",
    .stripFullOneFrame = "frame memory limit reached: %d frame of %d x %d",
    .stripFullFrames = "frame memory limit reached: %d frames of %d x %d",
    .frameNotFound = "frame file not found: %s",
    .stepWithoutDash = "step line has no \"-\": %s",
    .badDuration = "duration is not a positive number: %s",
    .frameBelowZero = "step %s names frame %d, but frames are numbered from 0",
    .frameWithNoneLoaded = "step %s names frame %d, but no frames are loaded",
    .frameWithOneLoaded = "step %s names frame %d, but only 1 frame is loaded",
    .frameWithFewLoaded = "step %s names frame %d, but only %d frames are loaded",
    .noteFileOverWorkLimit = "frame work limit reached: %s holds more than the %s bytes left for frame files",
    .noteFileOverMemoryLimit = "frame memory limit reached: %s holds more than the %s bytes that loading can still hold",
    .notePixelsOverWorkLimit = "frame work limit reached: %s is %s x %s, more than the %s pixels left to decode",
    .notePixelsOverMemoryLimit = "frame memory limit reached: %s is %s x %s; decoding it takes %s bytes, and loading can still hold %s",
    .noteFrameError = "frame file cannot be loaded: %s",
    .noteByteOrderMark = "a UTF-8 byte-order mark stands before %s: save the file without it",
    .noteFoundConverted = "%s was found under its name in the other encoding (Shift-JIS or UTF-8)",
    .scriptOverLimit = "the script file is larger than 16 MiB: nothing after its first 16 MiB is read",
    .frameStretched = "frame %s is %s x %s: stretched to the first frame's %s x %s",
    .scriptMarkerInFrames = "[ScriptDef] stands inside the frame section: is [/PtnDef] missing?",
    .markerInOtherCase = "%s is not the marker %s: markers match letter for letter, case included",
    .frameLineFullPath = "frame line %s is a full path: frames are looked up in the script's folder, so it loads only when the script is named without a folder",
    .noteNoFile = "no file at %s",
    .noteIsFolder = "%s is a folder",
    .noteNotRegularFile = "%s is not a regular file",
    .noFrameLoaded = "no frame loaded from %s: %s",
    .frameSectionEmpty = "the frame section names no frame",
    .linuxUsage = "usage: %s [SWITCH] [OPTION VALUE]...\n"
                  "  /c, -c, or none    the settings dialog\n"
                  "  /s, -s             the saver, full screen over a snapshot of the desktop\n"
                  "  /p WINDOW, -p WINDOW\n"
                  "                     the saver inside that X window (decimal, or $ hexadecimal)\n"
                  "  -root, --root      the saver inside the window xscreensaver lends\n"
                  "                     (XSCREENSAVER_WINDOW), else on the desktop; only xscreensaver\n"
                  "                     or SIGTERM ends it\n"
                  "  -speed MS, -count N, -mode a|b, -script PATH\n"
                  "                     with a switch that runs the saver, or alone for the saver:\n"
                  "                     that setting for this run, over the settings file\n"
                  "  /a                 change the saver password (nothing on Linux)\n"
                  "  -h, -help, -?, --help\n"
                  "                     this text\n"
                  "  --version          the version\n"
                  "Switches match in either letter case. Outside xscreensaver a wrong switch, option or\n"
                  "value ends the program with this text (exit code 2); under it each is passed over\n"
                  "with a line.\n",
    .unknownArgument = "unknown switch or option '%s'",
    .optionNeedsValue = "%s needs a value",
    .optionWantsNumber = "%s wants a whole number, not '%s'",
    .optionWantsWord = "%s wants %s or %s, not '%s'",
    .argumentIgnored = "ignored: %s",
};

// Ties the table kind Texts to its pair of tables. The primary template has only a declaration, so
// a kind without such a specialization compiles where it is used but does not link. The header
// declares this one because a specialization must be declared before the first use that would
// instantiate the template. Text's constructor is such a use: given &Texts::cannotWrite it deduces
// Table as Texts, calls this function and keeps the addresses of that member in both tables. One
// member pointer therefore stands for a text in either language, and the choice can wait until the
// text is shown.
template <>
const TextTables<Texts>& textTables<Texts>() {
    // The order matters: the first reference is `japanese`, the second `english`. Both have the
    // same type, so swapping them would still compile and show each user the other language. The
    // pair holds references, not copies, so the pointers a Text keeps lead into the two global
    // tables, which live as long as the program. Binding a reference needs only the address of an
    // object with static storage, which is why this can be constexpr though the tables are just
    // constinit const. Pair and tables are thus ready before any dynamic initialization, and a
    // global object's constructor may already build a Text or a Message.
    static constexpr TextTables<Texts> tables{kJapaneseTexts, kEnglishTexts};
    // The function returns a reference, so the pair has to be static: an automatic variable would
    // be gone once the call returns. Every call hands out the same pair, and as it is const and
    // set before the program runs, threads can read it at the same time without a lock.
    return tables;
}

// For a caller that has already settled the language: neither MORRAVIX_LANG nor the system is
// asked. The result refers to the global table itself, so it can be kept for the rest of the run,
// and so can the string views in it, which point at string literals. Texts with placeholders come
// out as bare patterns. For example, ioOther of the English table is "I/O error (%d)", and
// fillPlaceholders() with the argument "30" makes it "I/O error (30)"; a number has to be turned
// into a string first, for "%d" as well.
const Texts& textsIn(Language language) {
    // in() tests for Japanese alone and gives the English table for anything else. A further
    // Language value would therefore get English texts with no error here, and the same in
    // Text::in(), which makes the same test on its own two pointers. Adding a language means
    // changing both, along with the pair that TextTables holds.
    return textTables<Texts>().in(language);
}

// The language is worked out anew on each call and not remembered, so two calls give the same
// table only while MORRAVIX_LANG and the system's language stay as they are. Code that needs many
// texts in one language can hold on to the reference, which stays valid and also spares the
// repeated lookups. Since the lookup goes through getenv(), no other thread may be changing the
// environment during the call.
const Texts& texts() {
    // forUser() asks userLanguage() and passes the answer to in(), so the result is one of the
    // same two tables that textsIn() gives. With MORRAVIX_LANG=en the system is not asked and
    // browseButton reads "Browse"; with ja it reads "参照". Message::text() without an argument also
    // calls userLanguage() each time, so a message built earlier is shown in the language that
    // holds when it is displayed, in step with the texts taken from here.
    return textTables<Texts>().forUser();
}

} // namespace morravix
