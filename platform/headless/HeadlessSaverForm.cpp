#include "platform/headless/HeadlessSaverForm.h"

#include "platform/headless/HeadlessApplication.h"

namespace morravix::headless {

HeadlessSaverForm::HeadlessSaverForm(HeadlessApplication& application, SaverFormEvents& events, NativeHandle handle,
                                     const CreationParams& params)
    : application_(application), events_(events), handle_(handle), params_(params),
      bounds_{params.x, params.y, params.x + Application::kSaverDesignSize.width,
              params.y + Application::kSaverDesignSize.height},
      client_(Application::kSaverDesignSize.width, Application::kSaverDesignSize.height) {}

void HeadlessSaverForm::setBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
    bounds_ = {left, top, left + width, top + height};
    // A borderless window: the client area is the whole window. Its old pixels are gone,
    // as on a real window until the next paint.
    if (width != client_.width() || height != client_.height()) client_.setSize(width, height);
}

bool HeadlessSaverForm::queryClose() {
    return application_.closeGranted(events_);
}

void HeadlessSaverForm::close() {
    if (!queryClose()) return;
    visible_ = false;
    application_.terminate();
}

} // namespace morravix::headless
