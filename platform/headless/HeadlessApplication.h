// The application object in memory: scripted input events, a virtual clock that waiting
// advances, preview host windows the test makes, and a saver form whose client area is a
// Bitmap. Leaves out real windows, focus, and real time: nothing here ever sleeps.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/headless/HeadlessSaverForm.h"
#include "platform/headless/HeadlessSystem.h"

namespace morravix::headless {

class HeadlessDialogForm;

enum class MouseButton { Left, Right, Middle };

// One scripted input message.
struct InputEvent {
    enum class Kind { Key, MouseMove, Click, Close, QueryEndSession, SysCommand, Paint, HostDestroyed };
    Kind kind = Kind::Key;
    MouseButton button = MouseButton::Left; // Click
    std::uint32_t code = 0;                 // SysCommand: the command code
    NativeHandle window = 0;                // HostDestroyed

    static InputEvent key() { return {.kind = Kind::Key}; }
    static InputEvent mouseMove() { return {.kind = Kind::MouseMove}; }
    static InputEvent click(MouseButton button = MouseButton::Left) { return {.kind = Kind::Click, .button = button}; }
    static InputEvent close() { return {.kind = Kind::Close}; }
    static InputEvent queryEndSession() { return {.kind = Kind::QueryEndSession}; }
    static InputEvent sysCommand(std::uint32_t code) { return {.kind = Kind::SysCommand, .code = code}; }
    static InputEvent paint() { return {.kind = Kind::Paint}; }
    static InputEvent hostDestroyed(NativeHandle host) { return {.kind = Kind::HostDestroyed, .window = host}; }
};

inline constexpr std::uint32_t kScClose = 0xF060;

class HeadlessApplication : public Application {
public:
    // Handles of the headless windows start here; the application window is the first.
    static constexpr NativeHandle kFirstHandle = 0x1000;

    explicit HeadlessApplication(HeadlessSystem& system);
    ~HeadlessApplication() override;

    HeadlessSystem& headlessSystem() { return system_; }

    // Input waiting for the loop, in order.
    void post(InputEvent event) { events_.push_back(event); }
    // Input that arrives `delayMs` after the clock's present value: a wait ends early for it.
    void postAfter(std::uint32_t delayMs, InputEvent event);
    std::size_t pendingEvents() const { return events_.size() + timedEvents_.size(); }

    // A preview host window at `rect` in screen coordinates; windowRect answers it.
    NativeHandle createHostWindow(const Rect& rect);

    // Called each time the queue is found empty, just before the loop's idle call number
    // `idleCall` (1-based). It may post events (handled before that idle call) or call
    // terminate() (the run ends before it).
    std::function<void(std::uint64_t idleCall)> beforeIdle;
    // Ends the run before idle call number n + 1: a test's bound on a run.
    void stopAfterIdleCalls(std::uint64_t n) { idleCallLimit_ = n; }
    std::uint64_t idleCalls() const { return idleCalls_; }

    // The display's refresh period the loop paces its wakes by; 0 (no pacing) unless set.
    void setRefreshPeriodUs(std::uint32_t period) { refreshPeriodUs_ = period; }

    // Every wait the loop asked for, in order: its timeout (nothing: without limit).
    const std::vector<std::optional<std::uint32_t>>& waits() const { return waits_; }
    // True when the loop waited without limit on an empty queue, which here ends the run.
    bool endedWaitingForever() const { return endedWaitingForever_; }

    // Every ShowWindow call: the window and whether shown.
    const std::vector<std::pair<NativeHandle, bool>>& showWindowCalls() const { return showWindowCalls_; }
    // Answers of the end-session queries, in order.
    const std::vector<bool>& endSessionAnswers() const { return endSessionAnswers_; }
    // System commands that went on to the default handling.
    const std::vector<std::uint32_t>& defaultSysCommands() const { return defaultSysCommands_; }
    bool saverFormDestroyed() const { return saverFormDestroyed_; }

    HeadlessSaverForm* saverForm() { return saverForm_.get(); }
    HeadlessDialogForm* dialogForm() { return dialogForm_.get(); }
    NativeHandle newHandle() { return nextHandle_++; }

    NativeHandle applicationWindow() const override { return kFirstHandle; }
    void showWindow(NativeHandle window, bool show) override;
    Rect windowRect(NativeHandle window) override;
    bool windowExists(NativeHandle window) override;
    SaverForm& createSaverForm(SaverFormEvents& events) override;
    DialogForm& createDialogForm(const DialogLayout& layout, DialogEvents& events, NativeHandle owner) override;
    void runModalBox(const DialogLayout& layout) override;
    std::optional<std::string> runOpenFileDialog(const FileDialogRequest& request) override;

    // The file dialog's answers, one per call; an empty queue answers "cancelled".
    std::deque<std::optional<std::string>> fileDialogAnswers;
    const std::vector<FileDialogRequest>& fileDialogRequests() const { return fileDialogRequests_; }
    // Each modal box shown, by its layout's name.
    const std::vector<std::string>& modalBoxes() const { return modalBoxes_; }
    // Runs while a modal box is up, given its layout name; the box closes when it returns.
    std::function<void(const DialogLayout& layout)> whileModalBox;

protected:
    bool hasMainForm() const override;
    void showMainForm() override;
    bool processOneMessage() override;
    void waitForMessage(std::optional<std::uint32_t> timeoutMs) override;
    void destroyForms() override;
    std::uint32_t refreshPeriodUs() override { return refreshPeriodUs_; }

private:
    void dispatch(const InputEvent& event);
    void paintSaver();

    HeadlessSystem& system_;
    NativeHandle nextHandle_ = kFirstHandle + 1;
    // Moves the timed events that are due into the queue.
    void deliverDueEvents();

    struct TimedEvent {
        std::uint32_t due;
        InputEvent event;
    };

    std::deque<InputEvent> events_;
    std::vector<TimedEvent> timedEvents_; // in order of arrival
    std::map<NativeHandle, Rect> hostWindows_;
    std::unique_ptr<HeadlessSaverForm> saverForm_;
    std::unique_ptr<HeadlessDialogForm> dialogForm_;
    std::uint64_t idleCalls_ = 0;
    std::optional<std::uint64_t> idleCallLimit_;
    std::vector<std::optional<std::uint32_t>> waits_;
    std::uint32_t refreshPeriodUs_ = 0;
    bool endedWaitingForever_ = false;
    std::vector<std::pair<NativeHandle, bool>> showWindowCalls_;
    std::vector<bool> endSessionAnswers_;
    std::vector<std::uint32_t> defaultSysCommands_;
    bool saverFormDestroyed_ = false;
    std::vector<FileDialogRequest> fileDialogRequests_;
    std::vector<std::string> modalBoxes_;
};

} // namespace morravix::headless
