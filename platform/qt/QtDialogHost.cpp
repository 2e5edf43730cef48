// Qt's headers only: this file meets neither Xlib nor Wayland.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFileDialog>
#include <QSocketNotifier>
#include <QTimer>

#include "platform/qt/QtDialogHost.h"
#include "platform/posix/SignalPipe.h"
#include "platform/qt/QtDialogForm.h"
#include "runtime/Paths.h"

namespace morravix::qt {

using posix::SignalPipe;

// Runs the settings dialog, modal boxes and the file chooser on Qt, and lets the application's own
// loop pump Qt's events. Paths that create widgets call start() first, which brings Qt up and ties
// the signal pipe to it. The settings dialog lives in dialog_ and owns the boxes opened over it;
// each box runs between boxStarts_ and boxEnds_. Closing the dialog or receiving a signal asks the
// application to terminate.
QtDialogHost::QtDialogHost(Application& application, QtUi& qt, std::function<void()> boxStarts,
                           std::function<void()> boxEnds)
    : application_(application), qt_(qt), boxStarts_(std::move(boxStarts)), boxEnds_(std::move(boxEnds)) {}

QtDialogHost::~QtDialogHost() {
    dialog_.reset();
    signalNotifier_.reset();
}

void QtDialogHost::start() {
    qt_.start();
    // start() runs before every box, but one notifier is enough; without an installed pipe there
    // is nothing to watch.
    if (signalNotifier_ || SignalPipe::readFd() < 0) return;
    // While Qt waits (a dialog, a modal box) the pipe must wake it, and a signal ends the
    // box it waits in, so the program gets back to its loop and ends there.
    signalNotifier_ = std::make_unique<QSocketNotifier>(SignalPipe::readFd(), QSocketNotifier::Read);
    QObject::connect(signalNotifier_.get(), &QSocketNotifier::activated, [this] {
        // Taking the signal also empties the pipe, without which the notifier would keep firing.
        // False means the signal was already taken elsewhere.
        if (!SignalPipe::takeSignal()) return;
        application_.terminate();
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) box->reject();
    });
}

// The returned form belongs to this host and lasts until the next call replaces it or the host
// goes.
DialogForm& QtDialogHost::createDialogForm(const DialogLayout& layout, DialogEvents& events, NativeHandle owner) {
    // The dialog may be writing the settings file: it ends through the loop.
    SignalPipe::deferToLoop();
    start();
    dialog_ = std::make_unique<QtDialogForm>(
        layout, &events, nullptr, [this](const std::function<void()>& handler) { application_.guard(handler); },
        [this] { application_.terminate(); });
    if (owner != 0) dialog_->makeModalTo(owner, application_.windowRect(owner));
    // Comes last: the handler needs finished controls, and a box it opens finds its owner through
    // dialog_.
    application_.guard([&] { events.FormCreate(*dialog_); });
    return *dialog_;
}

QWidget* QtDialogHost::currentOwner() { return dialog_ ? &dialog_->widget() : nullptr; }

void QtDialogHost::runModalBox(const DialogLayout& layout) {
    start();
    boxStarts_();
    QtDialogForm box(layout, nullptr, currentOwner(),
                     [this](const std::function<void()>& handler) { application_.guard(handler); }, {});
    box.exec();
    boxEnds_();
}

std::optional<std::string> QtDialogHost::runOpenFileDialog(const FileDialogRequest& request) {
    start();
    boxStarts_();
    QFileDialog dialog(currentOwner());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A description that already names its pattern shows as it is; Qt reads the pattern from it.
    const std::string named = "(" + request.filterPattern + ")";
    // With pattern *.txt, "Text files" becomes "Text files (*.txt)", while "Text files (*.txt)" is
    // left alone instead of showing the pattern twice.
    const bool namesPattern = request.filterDescription.size() >= named.size() &&
                              request.filterDescription.ends_with(named);
    dialog.setNameFilter(QString::fromStdString(namesPattern ? request.filterDescription
                                                             : request.filterDescription + " " + named));
    // A file already chosen decides the starting folder; the installed samples serve only when
    // there is none.
    if (!request.fileName.empty()) {
        dialog.selectFile(QString::fromStdString(request.fileName));
    } else if (const std::string samples = installedSamplesFolder(executablePath()); !samples.empty()) {
        dialog.setDirectory(QString::fromStdString(samples));
    }
    std::optional<std::string> chosen;
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        chosen = dialog.selectedFiles().front().toStdString();
    }
    // Reached after a cancel too, so the input is handed back either way; chosen is then empty.
    boxEnds_();
    return chosen;
}

void QtDialogHost::showDialog() {
    if (dialog_) dialog_->show();
}

void QtDialogHost::hideDialog() {
    if (dialog_) dialog_->widget().hide();
}

// Does not block. Events delivered by sendPostedEvents do not count in the result, which is the
// dispatcher's alone.
bool QtDialogHost::processEvents() {
    if (!qt_.started()) return false;
    QCoreApplication::sendPostedEvents();
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    return dispatcher != nullptr && dispatcher->processEvents(QEventLoop::AllEvents);
}

// False means no wait took place, and the caller has to wait by other means.
bool QtDialogHost::waitForEvents(std::optional<std::uint32_t> timeoutMs) {
    if (!dialog_ || !qt_.started()) return false;
    // The timer exists only to end the wait below. Without a timeout, the wait lasts until some
    // event arrives, the signal pipe's included.
    QTimer wake;
    if (timeoutMs) {
        wake.setSingleShot(true);
        wake.start(static_cast<int>(*timeoutMs));
    }
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        dispatcher->processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    }
    return true;
}

} // namespace morravix::qt
