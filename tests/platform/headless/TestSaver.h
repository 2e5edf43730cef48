// A small saver on the headless backend: the engine's state, its idle handler and paint,
// and a record of the events it saw.
#pragma once

#include <vector>

#include "engine/Engine.h"
#include "platform/headless/HeadlessApplication.h"

namespace morravix::testing {

class TestSaver final : public SaverFormEvents {
public:
    explicit TestSaver(headless::HeadlessApplication& application) : application_(application) {}

    // Set before the form is made.
    std::function<void(CreationParams&)> adjustParams;
    std::function<void(SaverState&)> setUp;
    bool grantClose = true;
    bool failCreate = false;
    // Polls the clock at every millisecond, as a loop that never waits would see it.
    bool pollEveryMs = false;

    SaverState state;
    SaverForm* form = nullptr;
    std::vector<std::string> seen;
    Size clientSizeAtCreate;
    std::vector<std::uint32_t> tickTimes;
    // Ticks that left their squares to the next one.
    int ticksLeavingSquares = 0;

    void SetCreationParams(CreationParams& params) override {
        seen.push_back("SetCreationParams");
        if (adjustParams) adjustParams(params);
    }
    void FormCreate(SaverForm& created) override {
        seen.push_back("FormCreate");
        form = &created;
        clientSizeAtCreate = form->clientSize();
        if (failCreate) throw Error(&Texts::invalidBitmap);
        state.DesktopImage = application_.system().snapshotScreen();
        if (setUp) setUp(state);
        application_.setIdleHandler([this](IdleCall& call) {
            const std::uint32_t before = state.LastTickTime;
            AppIdle(state, {application_.system(), *form}, call);
            if (state.LastTickTime != before) tickTimes.push_back(state.LastTickTime);
            if (state.LastTickTime != before && state.squaresLeft) ++ticksLeavingSquares;
            if (pollEveryMs) call.wakeAfterMs = 1;
        });
    }
    void FormPaint(Canvas& canvas) override {
        seen.push_back("FormPaint");
        morravix::FormPaint(state, canvas, form->clientSize());
    }
    void FormKeyDown() override {
        seen.push_back("FormKeyDown");
        form->close();
    }
    void FormMouseMove() override { seen.push_back("FormMouseMove"); }
    void FormClick() override { seen.push_back("FormClick"); }
    void FormCloseQuery(bool& canClose) override {
        seen.push_back(canClose ? "FormCloseQuery(true)" : "FormCloseQuery(false)");
        canClose = grantClose;
    }
    bool HandleSysCommand(std::uint32_t commandCode) override {
        seen.push_back("HandleSysCommand");
        return (commandCode & ~0xFu) == 0xF140u;
    }
    void FormDestroy() override { seen.push_back("FormDestroy"); }

private:
    headless::HeadlessApplication& application_;
};

} // namespace morravix::testing
