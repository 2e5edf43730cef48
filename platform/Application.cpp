#include "platform/Application.h"

#include <algorithm>

#include "runtime/Texts.h"

namespace morravix {

void Application::run() {
    if (!hasMainForm()) return;
    if (!terminated_) showMainForm();
    wokeAt_ = system_.readClockMs();
    while (!terminated_) {
        if (processOneMessage()) continue;
        if (terminated_) break;
        if (!idleHandler_) {
            waitForMessage(std::nullopt);
            continue;
        }
        runIdleCalls();
    }
    destroyForms();
}

void Application::runIdleCalls() {
    const std::uint32_t periodMs = (refreshPeriodUs() + 999) / 1000;
    // A call later than two periods (the machine stalled) is not made up: the calls go on
    // from the present, as they did when the loop woke for each one.
    const std::int64_t longestCatchUp = std::int64_t{2} * periodMs;
    // The 32-bit two's-complement difference: the clock wraps.
    const auto lateBy = [](std::uint32_t now, std::uint32_t due) {
        return std::int64_t{static_cast<std::int32_t>(now - due)};
    };
    // The calls due by the wake run, then what they drew shows.
    const std::uint32_t wake = system_.readClockMs();
    const auto dueByWake = [&] {
        return idleDue_ && lateBy(wake, *idleDue_) >= 0 && lateBy(wake, *idleDue_) <= longestCatchUp;
    };
    for (;;) {
        const std::uint32_t reading = dueByWake() ? *idleDue_ : wake;
        IdleCall call;
        call.presentAfter = wake;
        system_.holdClock(reading);
        guard([&] { idleHandler_(call); });
        system_.holdClock(std::nullopt);
        if (call.done) {
            idleDue_.reset();
            waitForMessage(std::nullopt);
            wokeAt_ = system_.readClockMs();
            return;
        }
        if (call.wakeAfterMs == 0) {
            idleDue_.reset();
            return;
        }
        idleDue_ = reading + call.wakeAfterMs;
        if (terminated_) return;
        if (!dueByWake()) break;
    }
    const std::uint32_t now = system_.readClockMs();
    const std::int64_t untilDue = -lateBy(now, *idleDue_);
    // A clock that went back since the last wake paces from the present.
    const std::int64_t untilNextWake = periodMs - std::clamp<std::int64_t>(lateBy(now, wokeAt_), 0, periodMs);
    const std::int64_t wait = std::max(untilDue, untilNextWake);
    if (wait <= 0) return;
    waitForMessage(static_cast<std::uint32_t>(wait));
    wokeAt_ = system_.readClockMs();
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
