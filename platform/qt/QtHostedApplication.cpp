// The loop never spins: a pass takes a signal first, then one event of the display, then
// Qt's; the wait is Qt's while a dialog is the main window, else the backend's.
#include "platform/qt/QtHostedApplication.h"

#include <algorithm>

#include "platform/posix/SignalPipe.h"

namespace morravix::qt {

using posix::SignalPipe;

QtHostedApplication::QtHostedApplication(System& system, QtUi& qt)
    : Application(system), dialogs_(*this, qt, [this] { modalStarts(); }, [this] { modalEnds(); }) {
    SignalPipe::install();
}

bool QtHostedApplication::stopRequested() {
    if (SignalPipe::takeSignal()) terminate();
    return terminated();
}

SaverForm& QtHostedApplication::createSaverForm(SaverFormEvents& events) {
    // From FormCreate on, the saver changes what it must give back on both displays (the
    // server's or compositor's idle state, the cursor, the single-instance lock, whatever
    // FormDestroy undoes), so a signal ends the loop the normal way rather than the process.
    SignalPipe::deferToLoop();
    return openSaverForm(events);
}

DialogForm& QtHostedApplication::createDialogForm(const DialogLayout& layout, DialogEvents& events,
                                                  NativeHandle owner) {
    return dialogs_.createDialogForm(layout, events, owner);
}

void QtHostedApplication::runModalBox(const DialogLayout& layout) { dialogs_.runModalBox(layout); }

std::optional<std::string> QtHostedApplication::runOpenFileDialog(const FileDialogRequest& request) {
    return dialogs_.runOpenFileDialog(request);
}

bool QtHostedApplication::socketWorthReading() {
    const bool worth = socketMayHaveData_;
    socketMayHaveData_ = !worth;
    return worth;
}

int QtHostedApplication::pollTimeout(std::optional<std::uint32_t> timeoutMs) {
    return timeoutMs ? static_cast<int>(std::min<std::uint32_t>(*timeoutMs, 0x7FFFFFFF)) : -1;
}

bool QtHostedApplication::hasMainForm() const { return saverForm() != nullptr || dialogs_.hasDialog(); }

void QtHostedApplication::showMainForm() {
    if (HostedSaverForm* saver = saverForm()) saver->show();
    dialogs_.showDialog();
}

bool QtHostedApplication::processOneMessage() {
    if (SignalPipe::takeSignal()) {
        // Ends like a closed window: the loop stops and the forms' destruction restores state.
        terminate();
        return true;
    }
    if (dispatchConnection()) return true;
    return dialogs_.processEvents();
}

void QtHostedApplication::waitForMessage(std::optional<std::uint32_t> timeoutMs) {
    if (dialogs_.waitForEvents(timeoutMs)) return;
    waitOnConnection(timeoutMs);
}

void QtHostedApplication::destroyForms() {
    // The forms themselves live as long as we do: the program's classes may still hold them.
    if (HostedSaverForm* saver = saverForm()) saver->destroy();
    dialogs_.hideDialog();
}

void QtHostedApplication::cursorCountChanged(std::int32_t count) {
    if (HostedSaverForm* saver = saverForm()) saver->setCursorHidden(count < 0);
}

void QtHostedApplication::modalStarts() {
    dialogs_.start();
    if (HostedSaverForm* saver = saverForm()) saver->releaseInput();
}

void QtHostedApplication::modalEnds() {
    if (HostedSaverForm* saver = saverForm()) saver->regainInput();
}

} // namespace morravix::qt
