// The about box as data, with its texts.
#include "AboutDlg/TAboutBox.h"

namespace morravix {

namespace {

constexpr FontSpec kLineFont{.family = "ＭＳ Ｐゴシック", .pixelHeight = 13};

DialogLayout makeLayout() {
    return {
        .name = "AboutBox",
        .caption = "ﾊﾞｰｼﾞｮﾝ情報",
        .clientWidth = 294,
        .clientHeight = 229,
        .font = {.family = "ＭＳ Ｐゴシック", .pixelHeight = 12},
        // The OK button comes first so that it has the focus when the box opens.
        .controls = {
            {.name = "OKButton", .kind = ControlKind::Button, .caption = "OK", .left = 115, .top = 191, .width = 64,
             .height = 33, .isDefault = true, .closesDialog = true},
            {.name = "Panel1", .kind = ControlKind::Panel, .left = 8, .top = 8, .width = 277, .height = 169,
             .loweredBevel = true},
            {.name = "ProductName", .kind = ControlKind::Label, .caption = "Morravix", .parent = "Panel1", .left = 8,
             .top = 18, .width = 257, .height = 71, .align = TextAlign::Center,
             .font = FontSpec{.family = "Times New Roman", .pixelHeight = 64, .bold = true, .italic = true}},
            {.name = "Version", .kind = ControlKind::Label, .caption = "Version  1.02", .parent = "Panel1",
             .left = 8, .top = 95, .width = 257, .height = 12, .align = TextAlign::Center, .font = kLineFont},
            {.name = "Credit1", .kind = ControlKind::Label, .caption = "Figures that roam your desktop", .parent = "Panel1",
             .left = 8, .top = 110, .width = 257, .height = 12, .align = TextAlign::Center, .font = kLineFont},
            {.name = "Credit2", .kind = ControlKind::Label, .caption = "Drawn pixel for pixel in software", .parent = "Panel1",
             .left = 8, .top = 124, .width = 257, .height = 12, .align = TextAlign::Center, .font = kLineFont},
            {.name = "Credit3", .kind = ControlKind::Label, .caption = "By the Morravix developers", .parent = "Panel1",
             .left = 8, .top = 136, .width = 257, .height = 12, .align = TextAlign::Center, .font = kLineFont},
        },
    };
}

} // namespace

const DialogLayout& TAboutBox::Layout() {
    static const DialogLayout layout = makeLayout();
    return layout;
}

} // namespace morravix
