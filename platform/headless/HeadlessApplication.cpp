/*
 * Stands in for the window system: scripted input passes through a queue to the form's handlers,
 * and waiting moves the virtual clock instead of sleeping. Delayed events sit in a sorted list
 * until the clock reaches them, then join the queue that processOneMessage empties one at a time.
 * An empty queue gives the loop its idle turn. A form has to be created before showMainForm, and
 * waits, modal boxes and file requests are logged for a test to read back.
 */
#include "platform/headless/HeadlessApplication.h"

#include <iterator>

#include "platform/headless/HeadlessDialogForm.h"

namespace morravix::headless {

HeadlessApplication::HeadlessApplication(HeadlessSystem& system) : Application(system), system_(system) {}

HeadlessApplication::~HeadlessApplication() = default;

NativeHandle HeadlessApplication::createHostWindow(const Rect& rect) {
    const NativeHandle handle = newHandle();
    hostWindows_[handle] = rect;
    return handle;
}

void HeadlessApplication::showWindow(NativeHandle window, bool show) { showWindowCalls_.emplace_back(window, show); }

Rect HeadlessApplication::windowRect(NativeHandle window) {
    if (const auto host = hostWindows_.find(window); host != hostWindows_.end()) return host->second;
    if (saverForm_ && saverForm_->handle() == window) return saverForm_->bounds();
    return {};
}

bool HeadlessApplication::windowExists(NativeHandle window) {
    return window == applicationWindow() || hostWindows_.contains(window) ||
           (saverForm_ && saverForm_->handle() == window);
}

SaverForm& HeadlessApplication::createSaverForm(SaverFormEvents& events) {
    CreationParams params;
    params.style = kWsPopup;
    params.width = kSaverDesignSize.width;
    params.height = kSaverDesignSize.height;
    params.parent = applicationWindow();
    // The handler gets the defaults already filled in and may replace them, for instance with a
    // child style and a host as parent, so the form is built after this call.
    events.SetCreationParams(params);
    saverForm_ = std::make_unique<HeadlessSaverForm>(*this, events, newHandle(), params);
    // The form is stored before its handler runs, so a handler that asks for this window's
    // rectangle already finds it.
    guard([&] { events.FormCreate(*saverForm_); });
    return *saverForm_;
}

DialogForm& HeadlessApplication::createDialogForm(const DialogLayout& layout, DialogEvents& events,
                                                  NativeHandle owner) {
    dialogForm_ = std::make_unique<HeadlessDialogForm>(*this, layout, events, owner);
    guard([&] { events.FormCreate(*dialogForm_); });
    return *dialogForm_;
}

void HeadlessApplication::runModalBox(const DialogLayout& layout) {
    modalBoxes_.emplace_back(layout.name);
    if (whileModalBox) whileModalBox(layout);
}

std::optional<std::string> HeadlessApplication::runOpenFileDialog(const FileDialogRequest& request) {
    fileDialogRequests_.push_back(request);
    if (fileDialogAnswers.empty()) return std::nullopt;
    std::optional<std::string> answer = std::move(fileDialogAnswers.front());
    fileDialogAnswers.pop_front();
    return answer;
}

bool HeadlessApplication::hasMainForm() const { return saverForm_ != nullptr || dialogForm_ != nullptr; }

// Needs a form to exist, since the saver form is used unchecked once there is no dialog. A dialog
// wins if both are there.
void HeadlessApplication::showMainForm() {
    if (dialogForm_) {
        dialogForm_->setVisible(true);
        return;
    }
    // Maximized: the whole screen for a pop-up, the parent's client area for a child.
    if (saverForm_->isChild()) {
        // A child is placed relative to its parent, so only the host's size counts: one from (100,
        // 50) to (252, 162) gives bounds 0, 0, 152, 112.
        const Rect parent = windowRect(saverForm_->creationParams().parent);
        saverForm_->setBounds(0, 0, parent.width(), parent.height());
    } else {
        const Rect screen = system_.screenRect();
        saverForm_->setBounds(screen.left, screen.top, screen.width(), screen.height());
    }
    // Must come before the paint, which skips a hidden form.
    saverForm_->setVisible(true);
    paintSaver();
}

void HeadlessApplication::paintSaver() {
    if (!saverForm_ || !saverForm_->visible()) return;
    guard([&] { saverForm_->events().FormPaint(saverForm_->canvas()); });
}

void HeadlessApplication::postAfter(std::uint32_t delayMs, InputEvent event) {
    // At clock 0xFFFFFFF0 a delay of 0x20 wraps to due 0x10. Against an entry due at 0xFFFFFFF8
    // the signed difference is +0x18, so the new event goes behind it, where a plain comparison
    // would put it first. Equal due times keep the order of posting.
    const std::uint32_t due = system_.clock() + delayMs;
    // Kept in order of arrival; signed differences keep the order across the clock's wrap.
    auto place = timedEvents_.end();
    while (place != timedEvents_.begin() && static_cast<std::int32_t>(due - std::prev(place)->due) < 0) --place;
    timedEvents_.insert(place, {due, event});
}

void HeadlessApplication::deliverDueEvents() {
    while (!timedEvents_.empty() && static_cast<std::int32_t>(timedEvents_.front().due - system_.clock()) <= 0) {
        events_.push_back(timedEvents_.front().event);
        timedEvents_.erase(timedEvents_.begin());
    }
}

bool HeadlessApplication::processOneMessage() {
    deliverDueEvents();
    if (events_.empty()) {
        // Checked before the hook, so with a limit of 3 the fourth empty queue ends the run and
        // the hook is not called with 4.
        if (idleCallLimit_ && idleCalls_ >= *idleCallLimit_) {
            terminate();
            return false;
        }
        // The count grows only if the queue is still empty afterwards, so a hook that posts an
        // event gets the same number again next time.
        if (beforeIdle) beforeIdle(idleCalls_ + 1);
        if (terminated()) return false;
        if (events_.empty()) {
            ++idleCalls_;
            return false;
        }
    }
    const InputEvent event = events_.front();
    events_.pop_front();
    dispatch(event);
    return true;
}

void HeadlessApplication::dispatch(const InputEvent& event) {
    if (event.kind == InputEvent::Kind::HostDestroyed) {
        hostWindows_.erase(event.window);
        // The saver window goes with its parent, and with it the program.
        if (saverForm_ && saverForm_->isChild() && saverForm_->creationParams().parent == event.window) {
            saverForm_->setVisible(false);
            terminate();
        }
        return;
    }
    if (!saverForm_) return;
    SaverFormEvents& handlers = saverForm_->events();
    switch (event.kind) {
    case InputEvent::Kind::Key: guard([&] { handlers.FormKeyDown(); }); break;
    case InputEvent::Kind::MouseMove: guard([&] { handlers.FormMouseMove(); }); break;
    case InputEvent::Kind::Click:
        if (event.button == MouseButton::Left) guard([&] { handlers.FormClick(); });
        break;
    case InputEvent::Kind::Close: saverForm_->close(); break;
    // Only the answer is recorded; unlike Close, this branch leaves the form visible when the
    // query is granted.
    case InputEvent::Kind::QueryEndSession: endSessionAnswers_.push_back(saverForm_->queryClose()); break;
    case InputEvent::Kind::SysCommand: {
        bool answered = false;
        guard([&] { answered = handlers.HandleSysCommand(event.code); });
        if (answered) break;
        defaultSysCommands_.push_back(event.code);
        // The low four bits are masked off, so 0xF063 closes just as 0xF060 does, while the log
        // above keeps the code as sent.
        if ((event.code & 0xFFF0u) == kScClose) saverForm_->close();
        break;
    }
    case InputEvent::Kind::Paint: paintSaver(); break;
    case InputEvent::Kind::HostDestroyed: break; // handled above, with or without a form
    }
}

void HeadlessApplication::waitForMessage(std::optional<std::uint32_t> timeoutMs) {
    waits_.push_back(timeoutMs);
    deliverDueEvents();
    if (!events_.empty()) return;
    if (!timedEvents_.empty()) {
        const auto untilNext = static_cast<std::uint32_t>(timedEvents_.front().due - system_.clock());
        // An event due exactly at the timeout still counts as arriving in time.
        if (!timeoutMs || untilNext <= *timeoutMs) {
            // Input arrives before the timeout: the wait ends then.
            system_.advanceClock(untilNext);
            deliverDueEvents();
            return;
        }
    }
    if (timeoutMs) {
        system_.advanceClock(*timeoutMs);
        return;
    }
    // Nothing could ever arrive: the run is over.
    endedWaitingForever_ = true;
    terminate();
}

void HeadlessApplication::destroyForms() {
    if (saverForm_ && !saverFormDestroyed_) {
        // Set before the handler runs, so a second call, even from inside it, does not raise
        // FormDestroy again. The form object stays and can be read after the run.
        saverFormDestroyed_ = true;
        guard([&] { saverForm_->events().FormDestroy(); });
    }
    if (dialogForm_) dialogForm_->setVisible(false);
}

} // namespace morravix::headless
