/*
 * Carries the settings from their file into the dialog's controls and back, driven by one table
 * that pairs each setting with a control. FormCreate has to run first: it keeps the form that the
 * handlers use and fills the controls. OK gathers the controls into a fresh SaverSettings and
 * writes it, while Cancel closes without writing. The script path takes a side route through two
 * remembered strings, so that a path nobody edited keeps its exact bytes.
 */
#include "MvSet/TMorravixPramSet.h"

#include <optional>
#include <tuple>

#include "AboutDlg/TAboutBox.h"
#include "runtime/Paths.h"

namespace morravix {

namespace {

using P = TMorravixPramSet;

// The control that shows each setting.
template <class Value>
struct SettingControl {
    // The member pointer is the key a row is found by; its type also decides which show and take
    // overloads handle the value.
    Value SaverSettings::*member;
    std::string_view control;
};

// A tuple, because the rows have different types. A new setting needs a row here and a control of
// that name in the layout.
constexpr std::tuple kSettingControls{
    SettingControl<std::int32_t>{&SaverSettings::Speed, P::kSpeedSB},
    SettingControl<std::int32_t>{&SaverSettings::MorravixCnt, P::kMorravixCntSB},
    SettingControl<std::int32_t>{&SaverSettings::DspMode, P::kDspModeRG},
    SettingControl<bool>{&SaverSettings::StopOnKey, P::kStopOnKeyCbx},
    SettingControl<bool>{&SaverSettings::StopOnMouseMove, P::kStopOnMouseMoveCbx},
    SettingControl<bool>{&SaverSettings::StopOnMouseClick, P::kStopOnMouseClickCbx},
    SettingControl<std::string>{&SaverSettings::scriptPath, P::kScriptFileEd},
};

// Only the counts are compared: which member goes with which control rests on the table itself.
static_assert(std::tuple_size_v<decltype(kSettingControls)> == std::tuple_size_v<decltype(kSettingsTable)>,
              "every setting has its control");

// Gives an empty name when no row holds the member.
template <class Value>
std::string_view controlOf(Value SaverSettings::*member) {
    std::string_view found;
    forEntryOf(kSettingControls, member, [&](const auto& bound) { found = bound.control; });
    return found;
}

// A number is a scroll position, or the radio group's index.
bool isRadioGroup(std::string_view control) {
    // The name must be in the layout, as the result is used without a check for null.
    return findControl(MorravixPramSetLayout(), control)->kind == ControlKind::RadioGroup;
}

void show(DialogForm& form, std::string_view control, std::int32_t number) {
    if (isRadioGroup(control)) {
        form.setRadioIndex(control, number);
    } else {
        form.setScrollPosition(control, number);
    }
}
void show(DialogForm& form, std::string_view control, bool flag) {
    form.setChecked(control, flag);
}
void show(DialogForm& form, std::string_view control, const std::string& text) {
    form.setText(control, text);
}

// Mirrors show: both ask the same question about the control, so a number is read from where it
// was put.
void take(const DialogForm& form, std::string_view control, std::int32_t& number) {
    number = isRadioGroup(control) ? form.radioIndex(control) : form.scrollPosition(control);
}
void take(const DialogForm& form, std::string_view control, bool& flag) {
    flag = form.checked(control);
}
void take(const DialogForm& form, std::string_view control, std::string& text) {
    text = form.text(control);
}

} // namespace

TMorravixPramSet::TMorravixPramSet(Application& app, std::string settingsFile)
    : app_(app), settingsFile_(std::move(settingsFile)) {}

// The order counts: the script field must be filled before its text is read back below.
void TMorravixPramSet::FormCreate(DialogForm& form) {
    form_ = &form;
    const SaverSettings settings = ReadSettings(settingsFile_);
    // The controls hold the values to their ranges.
    forEachSetting([&](const auto& setting) { show(form, controlOf(setting.member), settings.*setting.member); });
    // An empty field plays the bundled script: the field shows which.
    form.setPlaceholder(kScriptFileEd, pathForDisplay(bundledScript(app_.system().samplesFolder())));
    // Read back from the control, not copied from the settings, since the field may return other
    // text than it was given.
    openDialogFileName_ = form.text(kScriptFileEd);
    scriptStored_ = settings.scriptPath;
    scriptShown_ = openDialogFileName_;
}

// A name that matches none of the four does nothing.
void TMorravixPramSet::ButtonClick(std::string_view control) {
    if (control == kOkBtn) OkBtnClick();
    else if (control == kCancelBtn) CancelBtnClick();
    else if (control == kAboutBtn) AboutBtnClick();
    else if (control == kButton1) Button1Click();
}

SaverSettings TMorravixPramSet::fromControls() const {
    SaverSettings settings;
    // Every setting is overwritten from its control, so the defaults of the new object do not
    // reach the file.
    forEachSetting([&](const auto& setting) { take(*form_, controlOf(setting.member), settings.*setting.member); });
    // If the field still gives the text it gave after loading or browsing, the stored bytes go
    // back in place of that text. Any other text is taken as typed, including an emptied field.
    if (settings.scriptPath == scriptShown_) settings.scriptPath = scriptStored_;
    return settings;
}

void TMorravixPramSet::OkBtnClick() {
    const SaverSettings settings = fromControls();
    // A saver that nothing can end is never stored: the user sees the tick and confirms again.
    if (!settings.StopOnKey && !settings.StopOnMouseMove && !settings.StopOnMouseClick) {
        form_->setChecked(kStopOnKeyCbx, true);
        return;
    }
    // A refused write raises: the dialog stays open for another try or Cancel.
    WriteSettings(settingsFile_, settings);
    form_->close();
}

void TMorravixPramSet::CancelBtnClick() { form_->close(); }

void TMorravixPramSet::AboutBtnClick() { app_.runModalBox(TAboutBox::Layout()); }

void TMorravixPramSet::Button1Click() {
    const std::optional<std::string> chosen = app_.runOpenFileDialog(OpenDialog1Request(openDialogFileName_));
    // Without a choice, the field and the remembered paths stay as they were.
    if (!chosen) return;
    openDialogFileName_ = *chosen;
    form_->setText(kScriptFileEd, *chosen);
    scriptStored_ = *chosen;
    // Must follow setText: read earlier, it would hold the old text, and fromControls would take
    // the new path for a typed edit and save the field's version of it.
    scriptShown_ = form_->text(kScriptFileEd);
}

} // namespace morravix
