#include "DeskTop/TDesktopWindow.h"

#include "DeskTop/PasswordProvider.h"
#include "content/ScriptLoader.h"
#include "content/SettingOptions.h"
#include "engine/Engine.h"
#include "runtime/CommandLine.h"

namespace morravix {

namespace {

// One step up of the cursor's display count for as long as the provider deals with the
// user, and the step back down on every way out.
class CursorShown {
public:
    explicit CursorShown(System& system) : system_(system) { system_.showCursor(true); }
    ~CursorShown() { system_.showCursor(false); }
    CursorShown(const CursorShown&) = delete;
    CursorShown& operator=(const CursorShown&) = delete;

private:
    System& system_;
};

} // namespace

TDesktopWindow::TDesktopWindow(Application& app, System& system, const ProgramContext& context)
    : TDesktopWindow(app, system, context, [&system, &context] {
          SaverSettings settings = ReadSettings(SettingsFilePath(system.executablePath()));
          if (context.SettingOptions) ApplySettingOptions(system.arguments(), settings);
          return settings;
      }) {}

TDesktopWindow::TDesktopWindow(Application& app, System& system, const ProgramContext& context,
                               SettingsSource settings)
    : app_(app), system_(system), context_(context), settings_(std::move(settings)) {}

void TDesktopWindow::SetCreationParams(CreationParams& params) {
    if (context_.PreviewParent == 0) return;
    params.parent = context_.PreviewParent;
    params.style = (params.style & ~kWsPopup) | kWsChild;
    if (context_.Lent) params.style |= kWsDisabled;
}

void TDesktopWindow::FormCreate(SaverForm& form) {
    form_ = &form;
    state_.DesktopImage = system_.snapshotScreen();
    // The figures read rows of it all over the screen at every tick.
    state_.DesktopImage.moveToLargeBlock();
    system_.setScreenSaverRunning(true);
    // The show state is the backend's: it shows the window maximized when the loop starts.
    if (context_.PreviewParent == 0) system_.showCursor(false);

    state_.settings = settings_();
    // In a host's window nothing the user does ends the saver (the host does); the settings
    // file keeps its flags.
    if (context_.PreviewParent != 0) {
        state_.settings.StopOnKey = false;
        state_.settings.StopOnMouseMove = false;
        state_.settings.StopOnMouseClick = false;
    }

    // A signal to end may come while a long script loads: it ends the loading. With no
    // script chosen, the bundled one plays.
    const std::string script = scriptToPlay(state_.settings, system_.samplesFolder());
    std::vector<ScriptNote> notes;
    LoadScript(script, state_.script, &notes, [this] { return app_.stopRequested(); });
    // A saver that shows no figure looks as if it never started: its log says why.
    if (state_.script.PatternCount == 0 && !script.empty() && !app_.stopRequested()) {
        system_.logLine(noFrameLoadedLine(script, notes).text());
    }

    // Still at the design size and with the generator unseeded: the first figure's place
    // is the same in every run.
    state_.SpriteCount = 0;
    SpawnSprite(state_, {system_, form});
    state_.random.seed(system_.clockSeed());
    app_.setIdleHandler([this](IdleCall& call) { AppIdle(state_, {system_, *form_}, call); });
    state_.MouseMoveCount = 0;
}

void TDesktopWindow::FormPaint(Canvas& canvas) { morravix::FormPaint(state_, canvas, form_->clientSize()); }

void TDesktopWindow::askToClose() { form_->close(); }

void TDesktopWindow::FormKeyDown() {
    if (state_.settings.StopOnKey) askToClose();
}

void TDesktopWindow::FormMouseMove() {
    const std::int32_t count = state_.MouseMoveCount;
    if (count >= kMouseMoveTolerance) {
        if (state_.settings.StopOnMouseMove) askToClose();
    } else {
        state_.MouseMoveCount = count + 1;
    }
}

void TDesktopWindow::FormClick() {
    if (state_.settings.StopOnMouseClick) askToClose();
}

void TDesktopWindow::FormCloseQuery(bool& canClose) {
    canClose = false;
    const std::vector<std::string> arguments = system_.arguments();
    // Only the saver's switch, in either letter case, asks for the password.
    if (arguments.size() >= 2 && !sameLetters(arguments[1], "/s") && !sameLetters(arguments[1], "-s")) {
        canClose = true;
    } else {
        canClose = VerifyPassword();
    }
    state_.MouseMoveCount = 0;
}

bool TDesktopWindow::VerifyPassword() {
    // A value that is missing or not a 32-bit integer counts as no password, like a
    // missing key: the saver must never become impossible to close.
    const RegistryDword usePassword = system_.readUserDword(password::kDesktopKey, password::kUsePasswordValue);
    if (usePassword.status != RegistryStatus::Found || usePassword.value == 0) return true;

    const CursorShown cursor(system_);
    const std::unique_ptr<Library> provider = password::loadSystemLibrary(system_, password::kVerifyLibrary);
    if (!provider) return true;
    const std::optional<std::uint32_t> answer = provider->callVerifyScreenSavePwd(form_->handle());
    // A provider without the entry point cannot refuse anyone.
    if (!answer) return true;
    return (*answer & 0xFFu) != 0;
}

bool TDesktopWindow::HandleSysCommand(std::uint32_t commandCode) {
    return (commandCode & ~std::uint32_t{0xF}) == kScScreenSave;
}

void TDesktopWindow::FormDestroy() {
    system_.setScreenSaverRunning(false);
    if (context_.PreviewParent == 0) system_.showCursor(true);
}

} // namespace morravix
