// The application object: its message loop and idle handler, the forms it owns, and the
// error policy for event handlers, written once here for every backend.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/Bitmap.h"
#include "platform/Dialog.h"
#include "runtime/Errors.h"
#include "runtime/Geometry.h"
#include "platform/System.h"

namespace morravix {

// What the idle handler answers. done left true: the loop waits for the next message.
// done false: the loop calls the handler again, but first waits for a message for at most
// wakeAfterMs (0: not at all), so a handler that polls a clock need not spin a core. The
// loop wakes at most once a refresh period of the display: the calls that fell due
// meanwhile then run one after the other, each seeing the clock read its due time, and what
// they drew shows at once.
struct IdleCall {
    bool done = true;
    std::uint32_t wakeAfterMs = 0;
    // Set by the loop: the clock reading of the wake this call runs in. A call that asks to
    // be called again no later than that gets that call before anything shows, so it may
    // leave to it what would only show. Nothing: no such promise.
    std::optional<std::uint32_t> presentAfter;
};
using IdleHandler = std::function<void(IdleCall&)>;

// Draws on the window at once.
class Canvas {
public:
    virtual ~Canvas() = default;
    virtual void fillRect(const Rect& rect, Pixel colour) = 0;
    // Opaque copy of all of `bitmap` with its top-left corner at (x, y), clipped.
    virtual void drawBitmap(std::int32_t x, std::int32_t y, const Bitmap& bitmap) = 0;
    // A bitmap of exactly width x height to build a square in, which presentSquare then
    // puts on the window: a backend may hand out memory the screen is fed from, so the
    // square needs no copy of its own. Its pixels are whatever an earlier square left, so
    // the caller writes every one. It is valid until presentSquare or the canvas's next
    // drawing.
    virtual Bitmap& squareTarget(std::int32_t width, std::int32_t height) = 0;
    // Opaque copy of the last squareTarget with its top-left corner at (x, y), clipped.
    virtual void presentSquare(std::int32_t x, std::int32_t y) = 0;
    // The same for only `parts` of it (rectangles in its coordinates, inside it, not
    // overlapping); only their pixels need have been written.
    virtual void presentSquareParts(std::int32_t x, std::int32_t y, const std::vector<Rect>& parts) = 0;
};

inline constexpr std::uint32_t kWsPopup = 0x80000000u;
inline constexpr std::uint32_t kWsChild = 0x40000000u;
// A disabled window takes no pointer or key input; it goes to the window beneath.
inline constexpr std::uint32_t kWsDisabled = 0x08000000u;

struct CreationParams {
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    NativeHandle parent = 0; // the owner of a pop-up, the parent of a child
};

class SaverForm;

// The saver window's events, as the backend delivers them. The backend runs each one
// through Application::guard, so an Error leaving a handler is shown and the loop goes on.
class SaverFormEvents {
public:
    virtual ~SaverFormEvents() = default;
    virtual void SetCreationParams(CreationParams& params) = 0;
    // `form` is the window the backend made, hidden at the design size; it lives until after
    // FormDestroy, so a handler may keep the reference.
    virtual void FormCreate(SaverForm& form) = 0;
    virtual void FormPaint(Canvas& canvas) = 0;
    virtual void FormKeyDown() = 0;
    virtual void FormMouseMove() = 0;
    // Left button pressed and released inside the client area.
    virtual void FormClick() = 0;
    // CanClose, preset true by the caller.
    virtual void FormCloseQuery(bool& canClose) = 0;
    // True when the command was answered (result 0) and must not go on.
    virtual bool HandleSysCommand(std::uint32_t commandCode) = 0;
    virtual void FormDestroy() = 0;
};

// The saver window as the backend made it.
class SaverForm {
public:
    virtual ~SaverForm() = default;
    virtual NativeHandle handle() const = 0;
    virtual Size clientSize() const = 0;
    virtual Canvas& canvas() = 0;
    // Left, top, width, height, relative to the parent (the screen for a pop-up).
    virtual void setBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) = 0;
    // Asks to close: FormCloseQuery, and when it grants, the program ends.
    virtual void close() = 0;
};

class Application {
public:
    // The design client size of the saver window, which it has, hidden, while it is created.
    static constexpr Size kSaverDesignSize{427, 273};

    explicit Application(System& system) : system_(system) {}
    virtual ~Application() = default;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    System& system() { return system_; }

    virtual void Initialize() {}
    virtual NativeHandle applicationWindow() const = 0;
    virtual void showWindow(NativeHandle window, bool show) = 0;
    // The window's outer rectangle in screen coordinates (GetWindowRect); zeros if none.
    virtual Rect windowRect(NativeHandle window) = 0;
    // True when the handle names a window that exists now (IsWindow), ours or another's.
    virtual bool windowExists(NativeHandle window) = 0;

    // Creates the saver window as the main window: SetCreationParams, the platform window
    // hidden at the design size, top-most (pop-up) or a child of params.parent, then
    // FormCreate under the error policy. It shows maximized when run() starts.
    virtual SaverForm& createSaverForm(SaverFormEvents& events) = 0;
    // Creates a dialog from its layout as the main window; FormCreate runs before it shows.
    // With an owner (not 0, a window that exists), the dialog is modal to that window,
    // which takes no input while the dialog is up, and shows centred over it.
    virtual DialogForm& createDialogForm(const DialogLayout& layout, DialogEvents& events, NativeHandle owner) = 0;
    // Shows a fresh box from `layout` modally, centred, until a closing button or its close
    // box ends it.
    virtual void runModalBox(const DialogLayout& layout) = 0;
    // The file-open dialog: the chosen full path, or nothing when the user cancels.
    virtual std::optional<std::string> runOpenFileDialog(const FileDialogRequest& request) = 0;

    void setIdleHandler(IdleHandler handler) { idleHandler_ = std::move(handler); }

    // Shows the main form and processes messages until terminate(); calls the idle handler
    // whenever no message waits. Returns at once when there is no main form. A program told
    // to end while its form was made never shows it. Destroys the forms at the end.
    void run();
    // Ends the loop: the main form closed, or its host went away.
    void terminate() { terminated_ = true; }
    bool terminated() const { return terminated_; }
    // True when the program is to end; long work outside the loop (loading a script) asks
    // between its steps. A backend whose stop requests arrive outside the loop (signals)
    // takes them in here.
    virtual bool stopRequested() { return terminated_; }

    // Runs an event handler. An Error that leaves it is shown in the error box (its message
    // followed by ".", the title as caption) and the rest of the handler is skipped.
    void guard(const std::function<void()>& handler);
    // The error box of the policy.
    void showError(const Error& error);
    // The saver form's close query under the policy: true only when the handler ran to its
    // end and let the form close.
    bool closeGranted(SaverFormEvents& events);

protected:
    virtual bool hasMainForm() const = 0;
    virtual void showMainForm() = 0;
    // Handles one waiting message; false when none waits.
    virtual bool processOneMessage() = 0;
    // Waits until a message arrives or timeoutMs passes (nothing: no limit).
    virtual void waitForMessage(std::optional<std::uint32_t> timeoutMs) = 0;
    // Destroys the program's windows at its end (the saver's FormDestroy runs here).
    virtual void destroyForms() = 0;
    // The display's refresh period in microseconds; 0 when unknown or there is none, and
    // the loop wakes for every idle call that asks to.
    virtual std::uint32_t refreshPeriodUs() { return 0; }

private:
    // The idle calls due now, then the wait until the next (see IdleCall).
    void runIdleCalls();

    System& system_;
    IdleHandler idleHandler_;
    bool terminated_ = false;
    std::optional<std::uint32_t> idleDue_; // when the handler asked to be called next
    std::uint32_t wokeAt_ = 0;             // the clock when the last wait ended
};

} // namespace morravix
