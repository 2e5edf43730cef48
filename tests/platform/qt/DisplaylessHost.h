// The Qt-hosted application with no display connection, for the tests of what the X11 and
// Wayland applications share: Qt's loop alone, and a saver window in memory that records
// what the application asks of it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/HeadlessSaverForm.h"
#include "platform/posix/PosixSystem.h"
#include "platform/qt/QtHostedApplication.h"
#include "platform/qt/QtUi.h"
#include "runtime/Bitmap.h"

namespace morravix::qt {

// Answers the questions about the screen as if there were none: an empty rectangle, an empty
// snapshot and no other saver. Error boxes still go through Qt, so a test can meet them as modal
// windows.
class DisplaylessSystem final : public posix::PosixSystem {
public:
    DisplaylessSystem(QtUi& qt, std::vector<std::string> arguments) : PosixSystem(std::move(arguments)), qt_(qt) {}

    bool fullScreenSaverExists() override { return false; }
    Rect screenRect() override { return {}; }
    Bitmap snapshotScreen() override { return {}; }
    void setScreenSaverRunning(bool) override {}
    void showErrorBox(const std::string& caption, const std::string& message) override { qt_.errorBox(caption, message); }
    // Where an installed copy keeps them, whatever folder the test runs from.
    std::string samplesFolder() override { return "/usr/share/morravix/samples/"; }

private:
    // Not owned: the QtUi must outlive this system.
    QtUi& qt_;
};

// Its size stays 4 x 4, since setBounds() does nothing. close() leaves no trace either, so a test
// judges the end of the form by the destroyed count.
class RecordingSaverForm final : public HostedSaverForm {
public:
    NativeHandle handle() const override { return 0; }
    Size clientSize() const override { return {pixels_.width(), pixels_.height()}; }
    Canvas& canvas() override { return canvas_; }
    void setBounds(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
    void close() override {}
    void show() override { ++shown; }
    void destroy() override { ++destroyed; }
    void setCursorHidden(bool hidden) override { cursorHidden = hidden; }
    void releaseInput() override { inputReleased = true; }
    void regainInput() override { inputReleased = false; }

    int shown = 0;
    int destroyed = 0;
    bool cursorHidden = false;
    // Holds the latest state, not a count: regaining the input clears it.
    bool inputReleased = false;

private:
    Bitmap pixels_{4, 4};
    // Draws into pixels_, so it must be declared after it.
    headless::HeadlessCanvas canvas_{pixels_};
};

class DisplaylessApplication final : public QtHostedApplication {
public:
    DisplaylessApplication(DisplaylessSystem& system, QtUi& qt) : QtHostedApplication(system, qt), system_(system) {
        // The system reports to this application from here on. The destructor takes the
        // registration back, so the system must outlive the application.
        system_.setListener(this);
    }
    ~DisplaylessApplication() override { system_.setListener(nullptr); }

    NativeHandle applicationWindow() const override { return 0; }
    void showWindow(NativeHandle, bool) override {}
    Rect windowRect(NativeHandle) override { return {}; }
    bool windowExists(NativeHandle) override { return false; }

    // Null until a saver form is opened. The application owns the form, and opening another one
    // replaces it, which leaves earlier pointers dangling.
    RecordingSaverForm* recordingSaver() { return saver_.get(); }
    using QtHostedApplication::processOneMessage;

protected:
    HostedSaverForm& openSaverForm(SaverFormEvents&) override {
        saver_ = std::make_unique<RecordingSaverForm>();
        return *saver_;
    }
    HostedSaverForm* saverForm() const override { return saver_.get(); }
    // With no connection there is never a message to dispatch or wait for, which leaves Qt's
    // events as the only source.
    bool dispatchConnection() override { return false; }
    void waitOnConnection(std::optional<std::uint32_t>) override {}

private:
    DisplaylessSystem& system_;
    std::unique_ptr<RecordingSaverForm> saver_;
};

} // namespace morravix::qt
