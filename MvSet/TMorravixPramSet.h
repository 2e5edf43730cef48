// The settings dialog: its layout, and the handlers that load the settings into its
// controls and write them back.
#pragma once

#include <string>
#include <string_view>

#include "content/SaverSettings.h"
#include "platform/Application.h"
#include "platform/Dialog.h"
#include "runtime/Texts.h"

namespace morravix {

// The dialog's controls in tab order, with captions, bounds and ranges; every backend
// renders this one table. In the user's language, or in the one given; the object lives for
// the whole program.
const DialogLayout& MorravixPramSetLayout();
const DialogLayout& MorravixPramSetLayout(Language language);

// What the browse button asks of the file-open dialog: the script filter, and the name
// the dialog opens with.
FileDialogRequest OpenDialog1Request(std::string fileName);

class TMorravixPramSet final : public DialogEvents {
public:
    // The names of the controls the handlers touch.
    static constexpr std::string_view kSpeedSB = "SpeedSB";
    static constexpr std::string_view kMorravixCntSB = "MorravixCntSB";
    static constexpr std::string_view kDspModeRG = "DspModeRG";
    static constexpr std::string_view kStopOnKeyCbx = "StopOnKeyCbx";
    static constexpr std::string_view kStopOnMouseMoveCbx = "StopOnMouseMoveCbx";
    static constexpr std::string_view kStopOnMouseClickCbx = "StopOnMouseClickCbx";
    static constexpr std::string_view kScriptFileEd = "ScriptFileEd";
    static constexpr std::string_view kOkBtn = "OkBtn";
    static constexpr std::string_view kCancelBtn = "CancelBtn";
    static constexpr std::string_view kAboutBtn = "AboutBtn";
    static constexpr std::string_view kButton1 = "Button1";

    // The settings are read from and written to `settingsFile`.
    TMorravixPramSet(Application& app, std::string settingsFile);

    void FormCreate(DialogForm& form) override;
    // Sends a button's click to its handler.
    void ButtonClick(std::string_view control) override;

    void OkBtnClick();
    void CancelBtnClick();
    void AboutBtnClick();
    void Button1Click();

private:
    SaverSettings fromControls() const;

    Application& app_;
    std::string settingsFile_;
    DialogForm* form_ = nullptr;
    // OpenDialog1's file name: the stored path, then the last file chosen; typing into
    // ScriptFileEd does not move it.
    std::string openDialogFileName_;
    // The script path as stored and as ScriptFileEd gives it back: an edit shows bytes as
    // text, which need not give the same bytes back (a name that is not UTF-8 on Linux, or
    // not of the code page on Windows), so a path left as it was is written as stored.
    std::string scriptStored_;
    std::string scriptShown_;
};

} // namespace morravix
