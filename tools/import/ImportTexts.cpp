/*
 * Holds the import tool's wording in Japanese and English and turns a chosen text and its
 * arguments into a finished string. Callers name a text by a pointer to a member of ImportTexts,
 * so one reference fits either table. Both tables are constant-initialised, so they are ready
 * before any dynamic initialiser runs.
 */
#include "tools/import/ImportTexts.h"

#include "runtime/TextTable.h"

namespace morravix {

// Callers pass one list of arguments whatever the language, so the placeholders have to stand in
// the same order in both tables. A translation that named the reason before the path in badGif
// would swap the two. The initialisers also have to follow the order in which ImportTexts declares
// its members, as C++20 demands.
constinit const ImportTexts kJapaneseImportTexts{
    .usage = "使い方: morravix-import SOURCE --out FOLDER [--name NAME] [--grid COLSxROWS] [--frame-ms N]\n"
             "                       [--scale N] [--json] [--force]\n"
             "SOURCE はアニメーション GIF、WebP、または PNG のスプライトシート (--grid) です。\n",
    .optionNeedsValue = "%s には値が必要です",
    .unknownOption = "不明なオプションです: %s",
    .badGrid = "--grid %s: 1x1 から 100x100 までの COLSxROWS で指定してください",
    .badFrameMs = "--frame-ms %s: 1 から 100000 までの数で指定してください",
    .badScale = "--scale %s: 1 から 16 までの数で指定してください",
    .badName = "--name %s: 英数字と . _ - だけで、. で終わらない名前にしてください",
    .gridNeedsPng = "--grid は PNG のスプライトシート用です",

    .cannotRead = "%s を読めません: %s",
    .sourceTooLarge = "%s は %d バイトを超えています",
    .unknownFormat = "%s は GIF でも WebP でも PNG でもありません",
    .formatNotInThisBuild = "%s: この morravix-import は %s を読めません (Linux 版は読めます)",
    .badGif = "%s は読める GIF ではありません: %s",
    .badWebp = "%s は読める WebP ではありません",
    .badPng = "%s は読める PNG ではありません: %s",
    .noFrames = "%s にはフレームがありません",
    .canvasTooLarge = "フレームが %d x %d になり、セーバーが読める %d ピクセルを超えます",
    .tooManySourceFrames = "%d x %d のフレームが、読める上限の %d 個より多くあります",
    .gridDoesNotDivide = "%d x %d のシートは %d x %d のグリッドで割り切れません",
    .noKeyColour = "フレーム %d は全部の色を使っていて、透明色に使える色がありません",

    .folderExists = "%s はもうあります: 置き換えるには --force を付けてください",
    .cannotWriteFile = "%s を書けません: %s",
    .cannotMoveFolder = "%s を置けません: %s",

    .noteSampled = "フレーム %d 個から等間隔に %d 個を取りました",
    .noteBorder = "左上のピクセルが不透明なので、各フレームに 1 ピクセルの透明な縁を付けました",
    .noteEmptyCells = "末尾の空のセル %d 個は入れませんでした",
    .wrote = "書きました: %s",
};

// The limits are written out here as plain words: 100x100 for the grid, 100000 for the frame time
// and 16 for the scale. They repeat kMaxGridSide, kMaxFrameMs and kMaxScale in Main.cpp, so a
// change to one of those needs both tables changed as well.
constinit const ImportTexts kEnglishImportTexts{
    .usage = "usage: morravix-import SOURCE --out FOLDER [--name NAME] [--grid COLSxROWS] [--frame-ms N]\n"
             "                       [--scale N] [--json] [--force]\n"
             "SOURCE is an animated GIF, a WebP file or a PNG sprite sheet (--grid).\n",
    .optionNeedsValue = "%s needs a value",
    .unknownOption = "unknown option: %s",
    .badGrid = "--grid %s: give COLSxROWS, from 1x1 to 100x100",
    .badFrameMs = "--frame-ms %s: give a number from 1 to 100000",
    .badScale = "--scale %s: give a number from 1 to 16",
    .badName = "--name %s: use letters, digits, '.', '_' and '-' only, not ending in '.'",
    .gridNeedsPng = "--grid is for PNG sprite sheets",

    .cannotRead = "cannot read %s: %s",
    .sourceTooLarge = "%s holds more than %d bytes",
    .unknownFormat = "%s is no GIF, WebP or PNG file",
    .formatNotInThisBuild = "%s: this build of morravix-import reads no %s; the Linux build does",
    .badGif = "%s is no readable GIF: %s",
    .badWebp = "%s is no readable WebP file",
    .badPng = "%s is no readable PNG file: %s",
    .noFrames = "%s holds no frame",
    .canvasTooLarge = "the frames would be %d x %d, more than the %d pixels the saver loads",
    .tooManySourceFrames = "the source holds more frames of %d x %d than the %d that can be read",
    .gridDoesNotDivide = "a sheet of %d x %d does not divide into a grid of %d x %d",
    .noKeyColour = "frame %d uses every colour: none is left to stand for transparent",

    .folderExists = "%s exists already: add --force to replace it",
    .cannotWriteFile = "cannot write %s: %s",
    .cannotMoveFolder = "cannot put %s in place: %s",

    .noteSampled = "%d frames sampled evenly down to %d",
    .noteBorder = "the top-left pixel is opaque: every frame got a one-pixel transparent border",
    .noteEmptyCells = "%d empty cells at the end were left out",
    .wrote = "wrote %s",
};

// The header declares this specialisation, so that every file using the tables refers to this
// definition instead of instantiating the general template.
template <>
const TextTables<ImportTexts>& textTables<ImportTexts>() {
    static constexpr TextTables<ImportTexts> tables{kJapaneseImportTexts, kEnglishImportTexts};
    return tables;
}

const ImportTexts& importTexts() {
    return textTables<ImportTexts>().forUser();
}

// Numbers arrive already turned into text, even for "%d". ImportError calls this in its
// constructor, so a failure carries its final wording from the moment it is thrown.
std::string importText(ImportTextRef text, const std::vector<std::string>& args) {
    return Message(text, args).text();
}

} // namespace morravix
