// The loop never spins: it polls the X connection and the signal pipe with the idle
// handler's timeout, or lets Qt wait while a dialog is the main window.
// Qt's headers first: Xlib's macros would break them.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFileDialog>
#include <QSocketNotifier>
#include <QTimer>

#include "platform/x11/X11DialogForm.h"
#include "platform/x11/X11Application.h"

#include <poll.h>

#include "runtime/Paths.h"
#include "platform/x11/SignalPipe.h"

namespace morravix::x11 {

X11Application::X11Application(X11System& system, X11Display* connection, QtUi& qt)
    : Application(system), x11System_(system), connection_(connection), qt_(qt) {
    SignalPipe::install();
    x11System_.setListener(this);
    if (connection_ != nullptr) {
        // Never mapped: it owns nothing on X11 but stands for the hidden application window.
        applicationWindow_ = XCreateSimpleWindow(connection_->display(), connection_->root(), 0, 0, 1, 1, 0, 0, 0);
    }
}

X11Application::~X11Application() {
    destroyForms();
    dialog_.reset();
    signalNotifier_.reset();
    x11System_.setListener(nullptr);
    if (connection_ != nullptr && applicationWindow_ != 0) {
        XDestroyWindow(connection_->display(), applicationWindow_);
        XSync(connection_->display(), False);
    }
}

void X11Application::showWindow(NativeHandle window, bool show) {
    if (connection_ == nullptr) return;
    const auto id = static_cast<Window>(window);
    connection_->failedSinceLastCheck();
    if (show) {
        XMapWindow(connection_->display(), id);
    } else {
        XUnmapWindow(connection_->display(), id);
    }
    connection_->failedSinceLastCheck(); // a handle that names no window changes nothing
}

Rect X11Application::windowRect(NativeHandle window) {
    if (connection_ == nullptr) return {};
    Display* display = connection_->display();
    const auto id = static_cast<Window>(window);
    connection_->failedSinceLastCheck();
    XWindowAttributes attributes{};
    Window child = 0;
    int x = 0, y = 0;
    if (XGetWindowAttributes(display, id, &attributes) == 0 ||
        XTranslateCoordinates(display, id, connection_->root(), 0, 0, &x, &y, &child) == 0 ||
        connection_->failedSinceLastCheck()) {
        return {};
    }
    // The outer rectangle takes the border in.
    const int border = attributes.border_width;
    return {x - border, y - border, x + attributes.width + border, y + attributes.height + border};
}

bool X11Application::stopRequested() {
    if (SignalPipe::takeSignal()) terminate();
    return terminated();
}

bool X11Application::windowExists(NativeHandle window) {
    if (connection_ == nullptr || window == 0) return false;
    connection_->failedSinceLastCheck();
    XWindowAttributes attributes{};
    const bool found = XGetWindowAttributes(connection_->display(), static_cast<Window>(window), &attributes) != 0;
    return !connection_->failedSinceLastCheck() && found;
}

SaverForm& X11Application::createSaverForm(SaverFormEvents& events) {
    SignalPipe::deferToLoop();
    // Without a display no saver can run; main() never gets here then.
    saver_ = std::make_unique<X11SaverForm>(*this, *connection_, events);
    saver_->create(applicationWindow_);
    return *saver_;
}

void X11Application::startQt() {
    qt_.start();
    if (signalNotifier_ || SignalPipe::readFd() < 0) return;
    // While Qt waits (a dialog, a modal box) the pipe must wake it, and a signal ends the
    // box it waits in, so the program gets back to its loop and ends there.
    signalNotifier_ = std::make_unique<QSocketNotifier>(SignalPipe::readFd(), QSocketNotifier::Read);
    QObject::connect(signalNotifier_.get(), &QSocketNotifier::activated, [this] {
        if (!SignalPipe::takeSignal()) return;
        terminate();
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) box->reject();
    });
}

DialogForm& X11Application::createDialogForm(const DialogLayout& layout, DialogEvents& events,
                                             NativeHandle owner) {
    // The dialog may be writing the settings file: it ends through the loop.
    SignalPipe::deferToLoop();
    startQt();
    dialog_ = std::make_unique<X11DialogForm>(
        layout, &events, nullptr, [this](const std::function<void()>& handler) { guard(handler); },
        [this] { terminate(); });
    if (owner != 0) dialog_->makeModalTo(owner, windowRect(owner));
    guard([&] { events.FormCreate(*dialog_); });
    return *dialog_;
}

QWidget* X11Application::currentOwner() { return dialog_ ? &dialog_->widget() : nullptr; }

void X11Application::runModalBox(const DialogLayout& layout) {
    startQt();
    modalStarts();
    X11DialogForm box(layout, nullptr, currentOwner(), [this](const std::function<void()>& handler) { guard(handler); },
                      {});
    box.exec();
    modalEnds();
}

std::optional<std::string> X11Application::runOpenFileDialog(const FileDialogRequest& request) {
    startQt();
    modalStarts();
    QFileDialog dialog(currentOwner());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A description that already names its pattern shows as it is; Qt reads the pattern from it.
    const std::string named = "(" + request.filterPattern + ")";
    const bool namesPattern = request.filterDescription.size() >= named.size() &&
                              request.filterDescription.ends_with(named);
    dialog.setNameFilter(QString::fromStdString(namesPattern ? request.filterDescription
                                                             : request.filterDescription + " " + named));
    if (!request.fileName.empty()) {
        dialog.selectFile(QString::fromStdString(request.fileName));
    } else if (const std::string samples = installedSamplesFolder(x11System_.executablePath()); !samples.empty()) {
        dialog.setDirectory(QString::fromStdString(samples));
    }
    std::optional<std::string> chosen;
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        chosen = dialog.selectedFiles().front().toStdString();
    }
    modalEnds();
    return chosen;
}

bool X11Application::hasMainForm() const { return saver_ != nullptr || dialog_ != nullptr; }

void X11Application::showMainForm() {
    if (saver_) saver_->show();
    if (dialog_) dialog_->show();
}

bool X11Application::processOneMessage() {
    if (SignalPipe::takeSignal()) {
        // Ends like a closed window: the loop stops and the forms' destruction restores state.
        terminate();
        return true;
    }
    if (connection_ != nullptr) {
        // The socket is read only when the last wait saw data or an event just came: a read
        // that finds nothing costs a system call on every pass of the loop.
        Display* display = connection_->display();
        if (XEventsQueued(display, QueuedAlready) == 0) {
            if (socketMayHaveData_) {
                XEventsQueued(display, QueuedAfterReading);
                socketMayHaveData_ = false;
            } else {
                socketMayHaveData_ = true; // a loop that never waits still reads every other pass
            }
        }
        if (XEventsQueued(display, QueuedAlready) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (saver_) saver_->handleEvent(event);
            socketMayHaveData_ = true;
            return true;
        }
    }
    if (qt_.started()) {
        QCoreApplication::sendPostedEvents();
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
            return dispatcher->processEvents(QEventLoop::AllEvents);
        }
    }
    return false;
}

void X11Application::waitForMessage(std::optional<std::uint32_t> timeoutMs) {
    if (dialog_ && qt_.started()) {
        QTimer wake;
        if (timeoutMs) {
            wake.setSingleShot(true);
            wake.start(static_cast<int>(*timeoutMs));
        }
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
            dispatcher->processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
        }
        return;
    }
    pollfd waits[2]{};
    nfds_t count = 0;
    if (connection_ != nullptr) {
        XFlush(connection_->display());
        if (XEventsQueued(connection_->display(), QueuedAlready) > 0) return;
        waits[count++] = {connection_->fd(), POLLIN, 0};
    }
    if (SignalPipe::readFd() >= 0) waits[count++] = {SignalPipe::readFd(), POLLIN, 0};
    const int timeout = timeoutMs ? static_cast<int>(std::min<std::uint32_t>(*timeoutMs, 0x7FFFFFFF)) : -1;
    const int ready = count > 0 ? ::poll(waits, count, timeout) : 0;
    if (connection_ != nullptr) socketMayHaveData_ = ready > 0 && (waits[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

void X11Application::destroyForms() {
    // The forms themselves live as long as we do: the program's classes may still hold them.
    if (saver_) saver_->destroy();
    if (dialog_) dialog_->widget().hide();
}

void X11Application::cursorCountChanged(std::int32_t count) {
    if (saver_) saver_->setCursorHidden(count < 0);
}

void X11Application::modalStarts() {
    startQt();
    if (saver_) saver_->releaseInput();
}

void X11Application::modalEnds() {
    if (saver_) saver_->regainInput();
}

} // namespace morravix::x11
