#include "platform/Application.h"

#include "runtime/Texts.h"

namespace morravix {

void Application::run() {
    if (!hasMainForm()) return;
    if (!terminated_) showMainForm();
    while (!terminated_) {
        if (processOneMessage()) continue;
        if (terminated_) break;
        if (!idleHandler_) {
            waitForMessage(std::nullopt);
            continue;
        }
        IdleCall call;
        guard([&] { idleHandler_(call); });
        if (call.done) {
            waitForMessage(std::nullopt);
        } else if (call.wakeAfterMs > 0) {
            waitForMessage(call.wakeAfterMs);
        }
    }
    destroyForms();
}

void Application::guard(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const Error& error) {
        showError(error);
    }
}

bool Application::closeGranted(SaverFormEvents& events) {
    bool canClose = true;
    bool answered = false;
    guard([&] {
        events.FormCloseQuery(canClose);
        answered = true;
    });
    return answered && canClose;
}

void Application::showError(const Error& error) {
    system_.showErrorBox(std::string(texts().applicationTitle), error.message() + ".");
}

} // namespace morravix
