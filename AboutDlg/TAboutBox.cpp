// The about box as data, with its texts.
#include "AboutDlg/TAboutBox.h"

namespace morravix {

namespace {

constexpr FontSpec kBoxFont{"ＭＳ Ｐゴシック", 12};
constexpr FontSpec kLineFont{"ＭＳ Ｐゴシック", 13};

ControlSpec control(std::string_view name, ControlKind kind, std::string_view caption, std::string_view parent,
                    std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
    ControlSpec entry{};
    entry.name = name;
    entry.kind = kind;
    entry.caption = caption;
    entry.parent = parent;
    entry.left = left;
    entry.top = top;
    entry.width = width;
    entry.height = height;
    return entry;
}

ControlSpec centredLabel(std::string_view name, std::string_view caption, std::int32_t top, std::int32_t height,
                         FontSpec font) {
    ControlSpec label = control(name, ControlKind::Label, caption, "Panel1", 8, top, 257, height);
    label.align = TextAlign::Center;
    label.font = font;
    return label;
}

DialogLayout makeLayout() {
    DialogLayout layout;
    layout.name = "AboutBox";
    layout.caption = "ﾊﾞｰｼﾞｮﾝ情報";
    layout.clientWidth = 294;
    layout.clientHeight = 229;
    layout.font = kBoxFont;

    ControlSpec panel = control("Panel1", ControlKind::Panel, "", "", 8, 8, 277, 169);
    panel.loweredBevel = true;
    ControlSpec ok = control("OKButton", ControlKind::Button, "OK", "", 115, 191, 64, 33);
    ok.isDefault = true;
    ok.closesDialog = true;

    // The OK button comes first so that it has the focus when the box opens.
    layout.controls = {
        ok,
        panel,
        centredLabel("ProductName", "Morravix", 18, 71, FontSpec{"Times New Roman", 64, true, true}),
        centredLabel("Version", "Version  1.02", 95, 12, kLineFont),
        // A 13 px font's descenders need 15 px lines, at every dpi.
        centredLabel("Credit1", "Figures that roam your desktop", 110, 15, kLineFont),
        centredLabel("Credit2", "Drawn pixel for pixel in software", 125, 15, kLineFont),
        centredLabel("Credit3", "By the Morravix developers", 140, 15, kLineFont),
    };
    return layout;
}

} // namespace

const DialogLayout& TAboutBox::Layout() {
    static const DialogLayout layout = makeLayout();
    return layout;
}

} // namespace morravix
