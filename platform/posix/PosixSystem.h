// What System answers the same on every Linux display: the clocks, the arguments, the
// executable's path, the cursor count and its listener, and no registry, system folder or
// provider library (Linux has none of them).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/System.h"

namespace morravix::posix {

// What the saver window must hear from the system.
class SystemListener {
public:
    virtual ~SystemListener() = default;
    virtual void cursorCountChanged(std::int32_t count) = 0;
    // A box is about to take the user's input, and has given it back.
    virtual void modalStarts() = 0;
    virtual void modalEnds() = 0;
};

class PosixSystem : public System {
public:
    explicit PosixSystem(std::vector<std::string> arguments);
    PosixSystem(const PosixSystem&) = delete;
    PosixSystem& operator=(const PosixSystem&) = delete;

    void setListener(SystemListener* listener) { listener_ = listener; }
    std::int32_t cursorCount() const { return cursorCount_; }

    std::uint32_t readClockMs() override;
    std::uint32_t clockSeed() override;
    std::int32_t showCursor(bool show) override;
    RegistryDword readUserDword(const std::string& key, const std::string& value) override;
    std::string systemDirectory() override;
    std::unique_ptr<Library> loadLibrary(const std::string& fullPath) override;
    std::vector<std::string> arguments() override;
    std::string executablePath() override;
    // share/morravix/samples/ under the installed prefix; the source tree's samples/ when
    // run from the build tree.
    std::string samplesFolder() override;
    void logLine(const std::string& line) override;

protected:
    const std::vector<std::string>& argumentList() const { return arguments_; }
    SystemListener* listener() const { return listener_; }

private:
    std::vector<std::string> arguments_;
    SystemListener* listener_ = nullptr;
    std::int32_t cursorCount_ = 0;
};

} // namespace morravix::posix
