// The two tables of the tools' texts.
#include "tools/ToolTexts.h"

namespace morravix {

// Designated initializers must keep the order of the members in ToolTexts, so a new text goes to
// the same place in the struct and in both tables. Callers pass one list of arguments whatever the
// language, so the placeholders of a text must agree with the English ones in number and order:
// reportStep is given the step, the frame and the milliseconds. The usage texts end in a newline
// because printUsage writes them with fputs, which adds none; the report lines have none because
// the code that prints them adds it.
constinit const ToolTexts kJapaneseToolTexts{
    .cannotMakeFolder = "フォルダ %s を作れません: %s",
    .folderOfAnotherUser = "フォルダ %s は他のユーザーのものです。自分のフォルダを指定してください",
    .imageHasNoPixels = "%s には画像がありません",
    .desktopImageError = "--desktop %s: %s",

    .checkUsage = "使い方: morravix-check settings [--json] [FILE]\n"
                  "       morravix-check script [--json] [--frames DIR] FILE\n"
                  "終了コード: 0 ファイルは見たとおりに読み込まれます、1 注記かエラーがそうでないことを示します、2 引数の誤り\n",
    .checkSettingsUsage = "使い方: morravix-check settings [--json] [FILE]\n",
    .checkScriptUsage = "使い方: morravix-check script [--json] [--frames DIR] FILE\n",
    .reportFile = "ファイル: %s",
    .reportMissingFile = "ファイル: %s (ありません: 既定値)",
    .reportFrames = "フレーム: %d 個 (%d x %d)",
    .reportNoFrames = "フレーム: 0 個",
    .reportSteps = "ステップ: %d 個",
    .reportStep = "  %d: フレーム %d を %d ms",
    .reportNoteAtLine = "%d 行目: %s",
    .reportNoteAtEnd = "ファイルの末尾: %s",
    .reportError = "エラー: %s",
    .reportNote = "注記: %s",
    .noteScriptFoundConverted = "スクリプトは別の文字コード (Shift-JIS か UTF-8) の名前で見つかりました: %s",
    .noteScriptCut = "Script は %d バイトです: スクリーンセーバーは最初の 1023 バイトだけを読みます",

    .renderUsage = "使い方: morravix-render [--desktop IMAGE] [--size WxH] [--settings INI] [--script MVS]\n"
                   "                       [--ticks N] [--seed S] [--out FILE.png | --animate --out FILE.webp]\n"
                   "                       [--every K] [--frames DIR] [--trace | --digest N]\n"
                   "       morravix-render --help | --version\n",
    .renderWrote = "%s に書き込みました",
    .optionNeedsValue = "%s には値が必要です",
    .badSize = "--size には辺が 1 から 16384 の WxH を指定してください ('%s' は使えません)",
    .badTicks = "--ticks には 0 以上の整数を指定してください ('%s' は使えません)",
    .badSeed = "--seed には 0 から 4294967295 の整数を指定してください ('%s' は使えません)",
    .unknownOption = "不明なオプション '%s'",
    .desktopRequired = "--desktop は必須です",
    .noFileAt = "%s: %s にファイルがありません",
    .badEvery = "%s には 1 以上の整数を指定してください ('%s' は使えません)",
    .animateWithoutWebp = "--animate: この morravix-render は WebP を書けません (Linux 版は書けます)",
    .animateNeedsWebpOut = "--animate はアニメーション WebP を書きます: --out には .webp で終わる名前を指定してください",
    .animateNeedsTicks = "--animate には 1 フレーム分として --every 以上の --ticks が必要です",
    .webpNeedsAnimate = "--out %s はアニメーションです: --animate を付けてください (静止画は .png)",
    .everyWithoutFrames = "--every は --animate と --frames で残すティックを選びます",
    .traceOrDigest = "--trace と --digest はどちらも標準出力に書きます: 一方を選んでください",
    .webpTooLarge = "WebP の画像は %s x %s ピクセルまでです (%s x %s は書けません)",
    .webpBadDelay = "WebP のフレーム間隔は 1 から %s ms までです (%s は使えません)",
    .webpWrongLibrary = "WebP ライブラリがこのプログラムの作成時のものと違います",
    .webpNoMemory = "WebP アニメーションのためのメモリがありません",
    .webpTooLong = "WebP アニメーションは %s ms までです",
    .webpEncoder = "WebP エンコーダ: %s",
};

// The JSON output takes its notes in English whatever the user reads, so new wording of
// noteScriptFoundConverted or noteScriptCut also changes what other scripts compare. The 1023 in
// noteScriptCut is plain text, while the check that raises the note uses IniFile::kMaxValueLength:
// if that limit moves, both tables must follow by hand. With a Script value of 1500 bytes the note
// begins "Script is 1500 bytes long". constinit makes the compiler refuse a table that needs code
// at startup, so static initializers elsewhere can read it in whatever order they run.
constinit const ToolTexts kEnglishToolTexts{
    .cannotMakeFolder = "cannot make the folder %s: %s",
    .folderOfAnotherUser = "the folder %s belongs to another user: give a folder of your own",
    .imageHasNoPixels = "%s holds no picture",
    .desktopImageError = "--desktop %s: %s",

    .checkUsage = "usage: morravix-check settings [--json] [FILE]\n"
                  "       morravix-check script [--json] [--frames DIR] FILE\n"
                  "exit code: 0 the file loads as it reads, 1 a note or an error says it does not, 2 bad arguments\n",
    .checkSettingsUsage = "usage: morravix-check settings [--json] [FILE]\n",
    .checkScriptUsage = "usage: morravix-check script [--json] [--frames DIR] FILE\n",
    .reportFile = "file: %s",
    .reportMissingFile = "file: %s (missing: defaults)",
    .reportFrames = "frames: %d of %d x %d",
    .reportNoFrames = "frames: 0",
    .reportSteps = "steps: %d",
    .reportStep = "  %d: frame %d for %d ms",
    .reportNoteAtLine = "line %d: %s",
    .reportNoteAtEnd = "end of file: %s",
    .reportError = "error: %s",
    .reportNote = "note: %s",
    .noteScriptFoundConverted = "the script was found under its name in the other encoding (Shift-JIS or UTF-8): %s",
    .noteScriptCut = "Script is %d bytes long: the saver reads only its first 1023",

    .renderUsage = "usage: morravix-render [--desktop IMAGE] [--size WxH] [--settings INI] [--script MVS]\n"
                   "                       [--ticks N] [--seed S] [--out FILE.png | --animate --out FILE.webp]\n"
                   "                       [--every K] [--frames DIR] [--trace | --digest N]\n"
                   "       morravix-render --help | --version\n",
    .renderWrote = "wrote %s",
    .optionNeedsValue = "%s needs a value",
    .badSize = "--size wants WxH with sides of 1 to 16384, not '%s'",
    .badTicks = "--ticks wants a whole number of 0 or more, not '%s'",
    .badSeed = "--seed wants a whole number of 0 to 4294967295, not '%s'",
    .unknownOption = "unknown option '%s'",
    .desktopRequired = "--desktop is required",
    .noFileAt = "%s: no file at %s",
    .badEvery = "%s wants a whole number of 1 or more, not '%s'",
    .animateWithoutWebp = "--animate: this build of morravix-render writes no WebP; the Linux build does",
    .animateNeedsWebpOut = "--animate writes an animated WebP: give --out a name ending in .webp",
    .animateNeedsTicks = "--animate needs --ticks of at least --every, for one frame",
    .webpNeedsAnimate = "--out %s is an animation: add --animate (a still is written as .png)",
    .everyWithoutFrames = "--every picks the ticks of --animate and --frames",
    .traceOrDigest = "--trace and --digest both write to standard output: pick one",
    .webpTooLarge = "WebP holds pictures of up to %s x %s pixels, not %s x %s",
    .webpBadDelay = "WebP holds frame delays of 1 to %s ms, not %s",
    .webpWrongLibrary = "the WebP library is not the one this program was built with",
    .webpNoMemory = "no memory for a WebP animation",
    .webpTooLong = "a WebP animation runs at most %s ms",
    .webpEncoder = "WebP encoder: %s",
};

// An explicit specialization must be declared before the first use that would instantiate the
// template, which is why the header declares it. It is an ordinary function to the linker, so its
// body stays here: in the header, without inline, each including source file would define it
// again.
template <>
const TextTables<ToolTexts>& textTables<ToolTexts>() {
    // Japanese stands first, English second. Both have the same type, so the compiler cannot
    // notice a swap. Being constexpr, the pair is built at compile time and the first call has
    // nothing to initialize.
    static constexpr TextTables<ToolTexts> tables{kJapaneseToolTexts, kEnglishToolTexts};
    // The pair is static, so the reference outlives the call and callers may keep it.
    return tables;
}

// Leaves the choice of language to forUser() and stores nothing itself. Callers pick a text with a
// pointer to member, as printUsage does with toolTexts().*usage, so one ToolTextRef serves both
// languages.
const ToolTexts& toolTexts() {
    return textTables<ToolTexts>().forUser();
}

} // namespace morravix
