#include "app/MorravixMain.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DeskTop/PasswordProvider.h"
#include "DeskTop/ProgramContext.h"
#include "DeskTop/TDesktopWindow.h"
#include "MvSet/TMorravixPramSet.h"
#include "content/SaverSettings.h"
#include "runtime/CommandLine.h"
#include "runtime/Errors.h"
#include "runtime/IntegerText.h"

namespace morravix {

namespace {

enum class Mode { Settings, Saver, Preview, ChangePassword };

struct Switch {
    std::string_view text;
    Mode mode;
};

// Matched in either letter case, as the system's screen-saver library does: a capital
// never means the saver by accident.
constexpr Switch kSwitches[] = {
    {"/c", Mode::Settings}, {"-c", Mode::Settings}, {"/s", Mode::Saver},          {"-s", Mode::Saver},
    {"/p", Mode::Preview},  {"-p", Mode::Preview},  {"/a", Mode::ChangePassword},
};

// Windows' own screen-saver dialog asks for the settings with "/c:N", N its window.
bool isHostSettingsSwitch(std::string_view first) {
    return first.size() >= 3 && (sameLetters(first.substr(0, 2), "/c") || sameLetters(first.substr(0, 2), "-c")) &&
           first[2] == ':';
}

std::optional<Mode> switchMode(std::string_view argument) {
    if (isHostSettingsSwitch(argument)) return Mode::Settings;
    for (const Switch& known : kSwitches) {
        if (sameLetters(argument, known.text)) return known.mode;
    }
    return std::nullopt;
}

Mode modeOf(const std::vector<std::string>& arguments) {
    // Started with nothing at all (Explorer's Configure verb), a saver shows its settings.
    if (arguments.size() < 2) return Mode::Settings;
    return switchMode(arguments[1]).value_or(Mode::Saver);
}

// The window "/c:N" names, when N is a number by the integer rule and that window exists;
// otherwise 0, and the dialog comes up as for "/c".
NativeHandle settingsOwner(Application& app, const std::vector<std::string>& arguments) {
    if (arguments.size() < 2 || !isHostSettingsSwitch(arguments[1])) return 0;
    const std::optional<std::int32_t> number = parseInteger(std::string_view(arguments[1]).substr(3));
    if (!number) return 0;
    const NativeHandle window = static_cast<std::uint32_t>(*number);
    return window != 0 && app.windowExists(window) ? window : 0;
}

std::string argumentOrEmpty(const std::vector<std::string>& arguments, std::size_t index) {
    return index < arguments.size() ? arguments[index] : std::string();
}

// Everything a run makes lives here until the loop has ended and the forms are destroyed.
struct Run {
    ProgramContext context;
    std::optional<TDesktopWindow> DesktopWindow;
    std::optional<TMorravixPramSet> MorravixPramSet;
};

// The saver window inside the host's window (PreviewParent), fitted to it.
void createHostedSaver(Application& app, System& system, Run& run) {
    run.context.PreviewRect = app.windowRect(run.context.PreviewParent);
    TDesktopWindow& window = run.DesktopWindow.emplace(app, system, run.context);
    SaverForm& form = app.createSaverForm(window);
    form.setBounds(0, 0, run.context.PreviewRect.width(), run.context.PreviewRect.height());
}

// Returns false when the program must end at once: a full-screen saver appeared meanwhile,
// or the host handle is 0.
bool setUpPreview(Application& app, System& system, const std::string& handleText, Run& run) {
    if (system.fullScreenSaverExists()) return false;
    app.showWindow(app.applicationWindow(), false);
    run.context.PreviewParent = static_cast<std::uint32_t>(integerOrError(handleText));
    // Handle 0 names no host: there is nothing to preview in, and a saver made from it would
    // be a full-screen one that no input can end.
    if (run.context.PreviewParent == 0) return false;
    app.showWindow(run.context.PreviewParent, true);
    createHostedSaver(app, system, run);
    return true;
}

// A host that lends its window owns it and the saver's end, as a preview host does; the
// saver window takes no input there, so the host hears the user.
void setUpLentWindow(Application& app, System& system, NativeHandle lent, Run& run) {
    app.showWindow(app.applicationWindow(), false);
    run.context.PreviewParent = lent;
    run.context.Lent = true;
    createHostedSaver(app, system, run);
}

// The saver: in the window a host lent, else full screen, when no other one holds the place.
bool setUpSaver(Application& app, System& system, Run& run) {
    if (const NativeHandle lent = system.lentWindow(); lent != 0) {
        setUpLentWindow(app, system, lent, run);
        return true;
    }
    if (!system.claimFullScreenSaver()) return false;
    app.createSaverForm(run.DesktopWindow.emplace(app, system, run.context));
    return true;
}

int runProgram(Application& app, System& system, Run& run) {
    if (system.fullScreenSaverExists()) return 0;
    app.Initialize();

    const std::vector<std::string> arguments = system.arguments();
    switch (modeOf(arguments)) {
    case Mode::Settings:
        app.createDialogForm(MorravixPramSetLayout(),
                             run.MorravixPramSet.emplace(app, SettingsFilePath(system.executablePath())),
                             settingsOwner(app, arguments));
        break;
    case Mode::Saver:
        if (!setUpSaver(app, system, run)) return 0;
        break;
    case Mode::Preview:
        if (!setUpPreview(app, system, argumentOrEmpty(arguments, 2), run)) return 0;
        break;
    case Mode::ChangePassword: ChangePassword(app, system); break;
    }
    app.run();
    return 0;
}

} // namespace

bool isProgramSwitch(std::string_view argument) { return switchMode(argument).has_value(); }

int MorravixMain(Application& app, System& system, HostCommandLine host) {
    Run run;
    run.context.SettingOptions = host == HostCommandLine::WithSettingOptions;
    try {
        return runProgram(app, system, run);
    } catch (const Error& error) {
        app.showError(error);
        return 1;
    }
}

void ChangePassword(Application& app, System& system) {
    const std::unique_ptr<Library> library = password::loadSystemLibrary(system, password::kChangeLibrary);
    if (!library) return;
    library->callPwdChangePasswordA(password::kChangeProvider, app.applicationWindow(), 0, 0);
}

} // namespace morravix
