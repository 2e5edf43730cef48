// The Qt side of a Linux application object: the settings dialog as the main window, the
// modal box, the file-open dialog, and Qt's part of the message loop. Shared by the X11 and
// Wayland backends, whose saver windows are their own. Qt stays out of this header.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Application.h"
#include "platform/qt/QtUi.h"

class QSocketNotifier;
class QWidget;

namespace morravix::qt {

class QtDialogForm;

class QtDialogHost {
public:
    // boxStarts and boxEnds run around every modal box: the box takes the user's input
    // from the backend's saver window and gives it back.
    QtDialogHost(Application& application, QtUi& qt, std::function<void()> boxStarts, std::function<void()> boxEnds);
    ~QtDialogHost();
    QtDialogHost(const QtDialogHost&) = delete;
    QtDialogHost& operator=(const QtDialogHost&) = delete;

    // Starts Qt once; from then on a signal (SignalPipe) ends the loop and the box Qt waits in.
    void start();
    bool started() const { return qt_.started(); }

    // With an owner (a window of another program), modal to it and centred over it.
    DialogForm& createDialogForm(const DialogLayout& layout, DialogEvents& events, NativeHandle owner);
    void runModalBox(const DialogLayout& layout);
    std::optional<std::string> runOpenFileDialog(const FileDialogRequest& request);

    // The settings dialog, when one was made.
    QtDialogForm* dialog() { return dialog_.get(); }
    bool hasDialog() const { return dialog_ != nullptr; }
    void showDialog();
    void hideDialog();

    // Qt's posted and waiting events; false when there were none (or Qt is not started).
    bool processEvents();
    // Lets Qt wait for its next event, at most timeoutMs; false when no dialog is the main
    // window, so the caller waits on its own connection instead.
    bool waitForEvents(std::optional<std::uint32_t> timeoutMs);

private:
    QWidget* currentOwner();

    Application& application_;
    QtUi& qt_;
    std::function<void()> boxStarts_, boxEnds_;
    std::unique_ptr<QtDialogForm> dialog_;
    std::unique_ptr<QSocketNotifier> signalNotifier_;
};

} // namespace morravix::qt
