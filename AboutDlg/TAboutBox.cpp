// The about box as data; its texts come from the tables.
#include "AboutDlg/TAboutBox.h"

namespace morravix {

namespace {

// Controls with a parent are placed from the panel's corner, not the window's. The four text lines
// start at 95 and step by 16, so the last ends at 143 + 16 = 159, inside the panel's height of
// 169; a fifth line would need a taller panel, and then a lower button and a taller window.
DialogLayout makeLayout(const Texts& t, Language language) {
    // The family follows the language passed in, not the user's, so each table gets a font that
    // matches its own texts. At 13 pixels the letters fit the 16-pixel rows.
    const FontSpec lineFont{.family = dialogFamily(language), .pixelHeight = 13};
    return {
        .name = "AboutBox",
        .caption = t.aboutCaption,
        .clientWidth = 294,
        .clientHeight = 229,
        .font = {.family = dialogFamily(language), .pixelHeight = 12},
        // The OK button comes first so that it has the focus when the box opens.
        .controls = {
            {.name = "OKButton", .kind = ControlKind::Button, .caption = t.okButton, .left = 115, .top = 191, .width = 64,
             .height = 33, .isDefault = true, .closesDialog = true},
            {.name = "Panel1", .kind = ControlKind::Panel, .left = 8, .top = 8, .width = 277, .height = 169,
             .loweredBevel = true},
            {.name = "ProductName", .kind = ControlKind::Label, .caption = t.productName, .parent = "Panel1", .left = 8,
             .top = 18, .width = 257, .height = 71, .align = TextAlign::Center,
             .font = FontSpec{.family = "Times New Roman", .pixelHeight = 64, .bold = true, .italic = true}},
            {.name = "Version", .kind = ControlKind::Label, .caption = t.version, .parent = "Panel1", .left = 8, .top = 95,
             .width = 257, .height = 16, .align = TextAlign::Center, .font = lineFont},
            {.name = "Credit1", .kind = ControlKind::Label, .caption = t.credit1, .parent = "Panel1", .left = 8, .top = 111,
             .width = 257, .height = 16, .align = TextAlign::Center, .font = lineFont},
            {.name = "Credit2", .kind = ControlKind::Label, .caption = t.credit2, .parent = "Panel1", .left = 8, .top = 127,
             .width = 257, .height = 16, .align = TextAlign::Center, .font = lineFont},
            {.name = "Credit3", .kind = ControlKind::Label, .caption = t.credit3, .parent = "Panel1", .left = 8, .top = 143,
             .width = 257, .height = 16, .align = TextAlign::Center, .font = lineFont},
        },
    };
}

} // namespace

// The first call builds both tables, whichever language it asks for; later calls only choose
// between them. A language other than Japanese gets the English table.
const DialogLayout& TAboutBox::Layout(Language language) {
    static const DialogLayout japanese = makeLayout(kJapaneseTexts, Language::Japanese);
    static const DialogLayout english = makeLayout(kEnglishTexts, Language::English);
    return language == Language::Japanese ? japanese : english;
}

// The language is asked for at every call and not kept here.
const DialogLayout& TAboutBox::Layout() { return Layout(userLanguage()); }

} // namespace morravix
