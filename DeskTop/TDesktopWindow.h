// The saver window: its life from the desktop snapshot to the restored system state, and
// the input that ends it, checking the saver password where the system asks for one.
#pragma once

#include <cstdint>
#include <functional>

#include "DeskTop/ProgramContext.h"
#include "content/SaverSettings.h"
#include "engine/SaverState.h"
#include "platform/Application.h"
#include "platform/System.h"

namespace morravix {

class TDesktopWindow final : public SaverFormEvents {
public:
    // The system command that would start a screen saver (low four bits are the system's).
    static constexpr std::uint32_t kScScreenSave = 0xF140;
    // Pointer-move events absorbed before movement asks to close.
    static constexpr std::int32_t kMouseMoveTolerance = 10;

    // Where FormCreate takes the settings from.
    using SettingsSource = std::function<SaverSettings()>;

    // Reads the settings file of the running executable, and the command line's setting
    // options over it when the context allows them.
    TDesktopWindow(Application& app, System& system, const ProgramContext& context);
    TDesktopWindow(Application& app, System& system, const ProgramContext& context, SettingsSource settings);

    void SetCreationParams(CreationParams& params) override;
    void FormCreate(SaverForm& form) override;
    void FormPaint(Canvas& canvas) override;
    void FormKeyDown() override;
    void FormMouseMove() override;
    void FormClick() override;
    void FormCloseQuery(bool& canClose) override;
    bool HandleSysCommand(std::uint32_t commandCode) override;
    void FormDestroy() override;

    // True when the window may close: no saver password set, or the provider lets the user go.
    bool VerifyPassword();

    SaverState& state() { return state_; }
    const SaverState& state() const { return state_; }

private:
    void askToClose();

    Application& app_;
    System& system_;
    const ProgramContext& context_;
    SettingsSource settings_;
    SaverForm* form_ = nullptr;
    SaverState state_;
};

} // namespace morravix
