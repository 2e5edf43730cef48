#include "MvSet/TMorravixPramSet.h"

#include <optional>

#include "AboutDlg/TAboutBox.h"

namespace morravix {

TMorravixPramSet::TMorravixPramSet(Application& app, std::string settingsFile)
    : app_(app), settingsFile_(std::move(settingsFile)) {}

void TMorravixPramSet::FormCreate(DialogForm& form) {
    form_ = &form;
    const SaverSettings settings = ReadSettings(settingsFile_);
    // The controls hold the values to their ranges.
    form.setScrollPosition(kSpeedSB, settings.Speed);
    form.setScrollPosition(kMorravixCntSB, settings.MorravixCnt);
    form.setRadioIndex(kDspModeRG, settings.DspMode);
    form.setChecked(kStopOnKeyCbx, settings.StopOnKey);
    form.setChecked(kStopOnMouseMoveCbx, settings.StopOnMouseMove);
    form.setChecked(kStopOnMouseClickCbx, settings.StopOnMouseClick);
    form.setText(kScriptFileEd, settings.Script);
    openDialogFileName_ = form.text(kScriptFileEd);
}

void TMorravixPramSet::ButtonClick(std::string_view control) {
    if (control == kOkBtn) OkBtnClick();
    else if (control == kCancelBtn) CancelBtnClick();
    else if (control == kAboutBtn) AboutBtnClick();
    else if (control == kButton1) Button1Click();
}

SaverSettings TMorravixPramSet::fromControls() const {
    SaverSettings settings;
    settings.Speed = form_->scrollPosition(kSpeedSB);
    settings.MorravixCnt = form_->scrollPosition(kMorravixCntSB);
    settings.DspMode = form_->radioIndex(kDspModeRG);
    settings.StopOnKey = form_->checked(kStopOnKeyCbx);
    settings.StopOnMouseMove = form_->checked(kStopOnMouseMoveCbx);
    settings.StopOnMouseClick = form_->checked(kStopOnMouseClickCbx);
    settings.Script = form_->text(kScriptFileEd);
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
    if (!chosen) return;
    openDialogFileName_ = *chosen;
    form_->setText(kScriptFileEd, *chosen);
}

} // namespace morravix
