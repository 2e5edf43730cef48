// The settings dialog as data; its texts come from the tables.
#include "MvSet/TMorravixPramSet.h"

namespace morravix {

namespace {

using K = ControlKind;
using P = TMorravixPramSet;

// Controls with a parent are placed from that parent's corner: Label8 and Label2 both have top 19,
// yet land at 27 and 75 because their group boxes start at 8 and 56. Moving a group box therefore
// moves what is in it. The list does not run from top to bottom: the radio group at 104 comes
// after the check boxes' group at 144, so sorting the entries by position would change the tab
// order.
DialogLayout makeLayout(const Texts& t, Language language) {
    // Names taken from P are the ones the handlers look controls up by; the literal names serve as
    // parents or plain labels. The scroll bars' positions and the radio group's 0 are only
    // starting values, since FormCreate puts the settings over them. The radio group's index is
    // what gets stored as DspMode, so swapping typeA and typeB would turn the meaning of settings
    // files already written.
    return {
        .name = "MorravixPramSet",
        .caption = t.settingsCaption,
        .clientWidth = 350,
        .clientHeight = 284,
        .left = 200,
        .top = 107,
        .font = {.family = dialogFamily(language), .pixelHeight = 12},
        .controls = {
            {.name = "GroupBox1", .kind = K::GroupBox, .caption = t.speedGroup, .left = 8, .top = 8, .width = 329, .height = 41},
            {.name = "Label8", .kind = K::Label, .caption = t.speedFastEnd, .parent = "GroupBox1",
             .left = 16, .top = 19, .width = 24, .height = 12},
            {.name = "Label9", .kind = K::Label, .caption = t.speedSlowEnd, .parent = "GroupBox1",
             .left = 288, .top = 19, .width = 24, .height = 12},
            {.name = P::kSpeedSB, .kind = K::ScrollBar, .parent = "GroupBox1",
             .left = 48, .top = 16, .width = 233, .height = 17, .minimum = 5, .maximum = 200, .position = 50},
            {.name = "GroupBox2", .kind = K::GroupBox, .caption = t.countGroup, .left = 8, .top = 56, .width = 329, .height = 41},
            {.name = "Label2", .kind = K::Label, .caption = t.countFewEnd, .parent = "GroupBox2",
             .left = 16, .top = 19, .width = 24, .height = 12},
            {.name = "Label4", .kind = K::Label, .caption = t.countManyEnd, .parent = "GroupBox2",
             .left = 288, .top = 19, .width = 24, .height = 12},
            {.name = P::kMorravixCntSB, .kind = K::ScrollBar, .parent = "GroupBox2",
             .left = 48, .top = 16, .width = 233, .height = 17, .minimum = 1, .maximum = 50, .position = 5},
            {.name = "GroupBox7", .kind = K::GroupBox, .caption = t.stopGroup, .left = 8, .top = 144, .width = 329, .height = 41},
            {.name = P::kStopOnKeyCbx, .kind = K::CheckBox, .caption = t.stopOnKey, .parent = "GroupBox7",
             .left = 16, .top = 16, .width = 81, .height = 17},
            {.name = P::kStopOnMouseMoveCbx, .kind = K::CheckBox, .caption = t.stopOnMouseMove, .parent = "GroupBox7",
             .left = 120, .top = 16, .width = 81, .height = 17},
            {.name = P::kStopOnMouseClickCbx, .kind = K::CheckBox, .caption = t.stopOnMouseClick, .parent = "GroupBox7",
             .left = 232, .top = 16, .width = 81, .height = 17},
            {.name = P::kOkBtn, .kind = K::Button, .caption = t.okButton, .left = 24, .top = 240, .width = 79, .height = 33,
             .isDefault = true},
            {.name = P::kCancelBtn, .kind = K::Button, .caption = t.cancelButton, .left = 104, .top = 240, .width = 79, .height = 33},
            {.name = P::kAboutBtn, .kind = K::Button, .caption = t.aboutButton, .left = 264, .top = 248, .width = 49, .height = 17},
            {.name = P::kDspModeRG, .kind = K::RadioGroup, .caption = t.typeGroup, .left = 8, .top = 104, .width = 177, .height = 33,
             .position = 0, .items = {t.typeA, t.typeB}, .columns = 2},
            {.name = "GroupBox3", .kind = K::GroupBox, .caption = t.scriptGroup, .left = 8, .top = 192, .width = 329, .height = 41},
            {.name = P::kButton1, .kind = K::Button, .caption = t.browseButton, .parent = "GroupBox3",
             .left = 16, .top = 16, .width = 49, .height = 17},
            {.name = P::kScriptFileEd, .kind = K::Edit, .parent = "GroupBox3", .left = 80, .top = 14, .width = 225, .height = 20},
        },
    };
}

} // namespace

// The filter's description comes in the user's language, with no way to ask for another one.
FileDialogRequest OpenDialog1Request(std::string fileName) {
    return {.filterDescription = std::string(texts().scriptFilter), .filterPattern = "*.mvs", .fileName = std::move(fileName)};
}

// The two tables differ in texts and font family only; names, kinds, bounds and ranges are the
// same. A control's kind can thus be looked up in either table, whichever one is on the screen.
// Keeping them static also matters because the settings code comes here for every number it shows
// or takes.
const DialogLayout& MorravixPramSetLayout(Language language) {
    static const DialogLayout japanese = makeLayout(kJapaneseTexts, Language::Japanese);
    static const DialogLayout english = makeLayout(kEnglishTexts, Language::English);
    return language == Language::Japanese ? japanese : english;
}

const DialogLayout& MorravixPramSetLayout() { return MorravixPramSetLayout(userLanguage()); }

} // namespace morravix
