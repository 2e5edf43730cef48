// The Application interface on X11: the Xlib event loop with the saver window, and the
// Qt dialogs its base hosts. Leaves out forms of other kinds: the program never makes any.
// Qt stays out of this header and its source: Xlib's macros would break Qt's headers.
#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <optional>

#include "platform/qt/QtHostedApplication.h"
#include "platform/qt/QtUi.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11SaverForm.h"
#include "platform/x11/X11System.h"

namespace morravix::x11 {

class X11Application final : public qt::QtHostedApplication {
public:
    X11Application(X11System& system, X11Display& connection, qt::QtUi& qt);
    ~X11Application() override;

    NativeHandle applicationWindow() const override { return applicationWindow_; }
    void showWindow(NativeHandle window, bool show) override;
    Rect windowRect(NativeHandle window) override;
    bool windowExists(NativeHandle window) override;

protected:
    qt::HostedSaverForm& openSaverForm(SaverFormEvents& events) override;
    qt::HostedSaverForm* saverForm() const override { return saver_.get(); }
    bool dispatchConnection() override;
    void waitOnConnection(std::optional<std::uint32_t> timeoutMs) override;
    std::uint32_t refreshPeriodUs() override;

private:
    X11System& x11System_;
    X11Display& connection_;
    Window applicationWindow_ = 0;
    std::unique_ptr<X11SaverForm> saver_;
    std::optional<std::uint32_t> refreshPeriod_; // measured when the loop first asks
    bool inputCame_ = false;                      // the last wait saw the connection readable
    int quietPresents_ = 0;                       // presents since Xlib last read
};

} // namespace morravix::x11
