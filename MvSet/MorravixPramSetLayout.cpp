// The settings dialog as data, with its texts.
#include "MvSet/TMorravixPramSet.h"

namespace morravix {

namespace {

constexpr FontSpec kDialogFont{"ＭＳ Ｐゴシック", 12};

// Left, top, width, height, as the controls are placed.
struct Box {
    std::int32_t left, top, width, height;
};

ControlSpec control(std::string_view name, ControlKind kind, std::string_view caption, std::string_view parent,
                    Box box) {
    ControlSpec entry{};
    entry.name = name;
    entry.kind = kind;
    entry.caption = caption;
    entry.parent = parent;
    entry.left = box.left;
    entry.top = box.top;
    entry.width = box.width;
    entry.height = box.height;
    return entry;
}

ControlSpec scrollBar(std::string_view name, std::string_view parent, Box box, std::int32_t minimum,
                      std::int32_t maximum, std::int32_t position) {
    ControlSpec entry = control(name, ControlKind::ScrollBar, "", parent, box);
    entry.minimum = minimum;
    entry.maximum = maximum;
    entry.position = position;
    return entry;
}

DialogLayout makeLayout() {
    using K = ControlKind;
    DialogLayout layout;
    layout.name = "MorravixPramSet";
    layout.caption = "Morravix パラメータ設定";
    layout.clientWidth = 350;
    layout.clientHeight = 284;
    layout.left = 200;
    layout.top = 107;
    layout.font = kDialogFont;
    ControlSpec ok = control(TMorravixPramSet::kOkBtn, K::Button, "OK", "", {24, 240, 79, 33});
    ok.isDefault = true;
    ControlSpec dspMode = control(TMorravixPramSet::kDspModeRG, K::RadioGroup, "Type", "", {8, 104, 177, 33});
    dspMode.items = {"Type-A", "Type-B"};
    dspMode.columns = 2;
    dspMode.position = 0;

    layout.controls = {
        control("GroupBox1", K::GroupBox, "Speed", "", {8, 8, 329, 41}),
        control("Label8", K::Label, "高速", "GroupBox1", {16, 19, 24, 12}),
        control("Label9", K::Label, "低速", "GroupBox1", {288, 19, 24, 12}),
        scrollBar(TMorravixPramSet::kSpeedSB, "GroupBox1", {48, 16, 233, 17}, 5, 200, 50),
        control("GroupBox2", K::GroupBox, "Morravix数", "", {8, 56, 329, 41}),
        control("Label2", K::Label, "少数", "GroupBox2", {16, 19, 24, 12}),
        control("Label4", K::Label, "多数", "GroupBox2", {288, 19, 24, 12}),
        scrollBar(TMorravixPramSet::kMorravixCntSB, "GroupBox2", {48, 16, 233, 17}, 1, 50, 5),
        control("GroupBox7", K::GroupBox, "終了条件", "", {8, 144, 329, 41}),
        control(TMorravixPramSet::kStopOnKeyCbx, K::CheckBox, "キー操作", "GroupBox7", {16, 16, 81, 17}),
        control(TMorravixPramSet::kStopOnMouseMoveCbx, K::CheckBox, "マウス移動", "GroupBox7", {120, 16, 81, 17}),
        control(TMorravixPramSet::kStopOnMouseClickCbx, K::CheckBox, "マウスボタン", "GroupBox7", {232, 16, 81, 17}),
        ok,
        control(TMorravixPramSet::kCancelBtn, K::Button, "Cancel", "", {104, 240, 79, 33}),
        control(TMorravixPramSet::kAboutBtn, K::Button, "About", "", {264, 248, 49, 17}),
        dspMode,
        control("GroupBox3", K::GroupBox, "Script File", "", {8, 192, 329, 41}),
        control(TMorravixPramSet::kButton1, K::Button, "参照", "GroupBox3", {16, 16, 49, 17}),
        control(TMorravixPramSet::kScriptFileEd, K::Edit, "", "GroupBox3", {80, 14, 225, 20}),
    };
    return layout;
}

} // namespace

FileDialogRequest OpenDialog1Request(std::string fileName) {
    FileDialogRequest request;
    request.filterDescription = "Morravixスクリプト(*.mvs)";
    request.filterPattern = "*.mvs";
    request.fileName = std::move(fileName);
    return request;
}

const DialogLayout& MorravixPramSetLayout() {
    static const DialogLayout layout = makeLayout();
    return layout;
}

} // namespace morravix
