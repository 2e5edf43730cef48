// Qt, started only when a dialog or a box is needed, so the saver itself runs on Xlib or
// libwayland alone. Leaves out Qt's own command-line options: the arguments are the program's.
#pragma once

#include <memory>
#include <string>

class QApplication;
class QWidget;

namespace morravix::qt {

class QtUi {
public:
    QtUi();
    ~QtUi();
    QtUi(const QtUi&) = delete;
    QtUi& operator=(const QtUi&) = delete;

    // Starts Qt once (with the fonts our layouts name mapped to installed ones).
    void start();
    bool started() const { return application_ != nullptr; }

    // A message box with the error icon, modal, over `parent` when given.
    void errorBox(const std::string& caption, const std::string& message, QWidget* parent = nullptr);

private:
    std::unique_ptr<QApplication> application_;
};

} // namespace morravix::qt
