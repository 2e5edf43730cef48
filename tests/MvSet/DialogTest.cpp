// The settings dialog through the real entry ("/c"): loading the controls, the bounds,
// OK with and without a stop condition, Cancel, a refused write, browsing, the about box.
#include <functional>

#include <gtest/gtest.h>

#include "AboutDlg/TAboutBox.h"
#include "MvSet/TMorravixPramSet.h"
#include "runtime/Errors.h"
#include "runtime/IniFile.h"
#include "runtime/Texts.h"
#include "tests/support/SaverProgram.h"

namespace morravix::testing {
namespace {

using P = TMorravixPramSet;

// Runs "/c"; `user` acts on the dialog once it shows and the loop waits for input.
int runDialog(SaverProgram& program, const std::function<void(headless::HeadlessDialogForm&)>& user) {
    // The hook runs before each idle call, so without this flag the clicks would be repeated. It
    // is set before the assertions, so a failed one is not tried again either.
    bool acted = false;
    program.app.beforeIdle = [&](std::uint64_t) {
        if (acted) return;
        acted = true;
        headless::HeadlessDialogForm* dialog = program.app.dialogForm();
        // A failed ASSERT leaves only this lambda: the failure is recorded and `user` is skipped,
        // but the program's loop goes on.
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->visible());
        // Each `user` in these tests ends by closing the dialog with OK or Cancel.
        user(*dialog);
    };
    return program.run("morravix.scr /c");
}

// Reads the file anew on each call, so it sees what is on disk at that moment. A missing key gives
// nullopt, which differs from a key stored with an empty value.
std::optional<std::string> storedValue(const std::string& file, std::string_view key) {
    const std::string bytes = readFile(file);
    // The result is copied into a string of its own before `bytes` goes out of scope.
    const auto value = ini::findValue(bytes, "Morravix", key);
    if (!value) return std::nullopt;
    return std::string(*value);
}

TEST(SettingsDialog, WithoutASettingsFileShowsTheDefaultsAndOkCreatesTheFile) {
    SaverProgram program;
    const std::string file = SettingsFilePath(program.executable());
    // Makes sure that the values shown below are the defaults and not left over from an earlier
    // file.
    ASSERT_FALSE(std::filesystem::exists(file));
    // Set before the run, because the placeholder is built from it: the folder followed by
    // chick/chick.mvs.
    program.system.setSamplesFolder("/opt/m/samples/");
    EXPECT_EQ(runDialog(program,
                        [](headless::HeadlessDialogForm& dialog) {
                            EXPECT_EQ(dialog.scrollPosition(P::kSpeedSB), 10);
                            EXPECT_EQ(dialog.scrollPosition(P::kMorravixCntSB), 5);
                            EXPECT_EQ(dialog.radioIndex(P::kDspModeRG), 0);
                            EXPECT_TRUE(dialog.checked(P::kStopOnKeyCbx));
                            EXPECT_TRUE(dialog.checked(P::kStopOnMouseMoveCbx));
                            EXPECT_TRUE(dialog.checked(P::kStopOnMouseClickCbx));
                            EXPECT_EQ(dialog.text(P::kScriptFileEd), "");
                            // What an empty field plays; it is not stored.
                            EXPECT_EQ(dialog.placeholder(P::kScriptFileEd), "/opt/m/samples/chick/chick.mvs");
                            dialog.click(P::kOkBtn);
                        }),
              0);
    // Script must be present with an empty value: the key is written even when the field is empty,
    // and the placeholder does not leak into it.
    const std::vector<std::pair<std::string, std::string>> written{
        {"Speed", "10"},           {"MorravixCnt", "5"},         {"DspMode", "0"},   {"StopOnKey", "1"},
        {"StopOnMouseMove", "1"}, {"StopOnMouseClick", "1"}, {"Script", ""}};
    for (const auto& [key, value] : written) EXPECT_EQ(storedValue(file, key), value) << key;
    // The form can still be reached after the run has ended; it is hidden, not gone.
    EXPECT_FALSE(program.app.dialogForm()->visible());
}

// One stored value and what becomes of it: the text in the file, the control that shows it, the
// bounded number there, and the text that OK writes back.
struct BoundRow {
    std::string key;
    std::string stored;
    std::string_view control;
    std::int32_t shown;
    std::string written;
};

class DialogBoundsTest : public ::testing::TestWithParam<BoundRow> {};

// Goes the whole way round, from file to control and, after an OK with nothing changed, back to
// the file. Opening the dialog and confirming it is thus enough to replace a value out of range.
TEST_P(DialogBoundsTest, OutOfRangeValuesAreShownAndWrittenBackBounded) {
    const BoundRow& row = GetParam();
    SaverProgram program;
    const std::string file = program.writeSettings("[Morravix]\n" + row.key + "=" + row.stored + "\n");
    EXPECT_EQ(runDialog(program,
                        [&](headless::HeadlessDialogForm& dialog) {
                            // The display mode is a radio group and is read by its index; the
                            // other two settings are scroll bars and are read by position.
                            const std::int32_t shown = row.control == P::kDspModeRG ? dialog.radioIndex(row.control)
                                                                                    : dialog.scrollPosition(row.control);
                            EXPECT_EQ(shown, row.shown);
                            dialog.click(P::kOkBtn);
                        }),
              0);
    EXPECT_EQ(storedValue(file, row.key), row.written);
}

// Speed is held to 5 to 200 and the figure count to 1 to 50, so 3 becomes 5 and 80 becomes 50.
// DspMode has two choices, so 5 becomes 1, but its lower bound is -1 and not 0: -4 is shown and
// written as -1.
INSTANTIATE_TEST_SUITE_P(Rows, DialogBoundsTest,
                         ::testing::Values(BoundRow{"Speed", "3", P::kSpeedSB, 5, "5"},
                                           BoundRow{"Speed", "500", P::kSpeedSB, 200, "200"},
                                           BoundRow{"Speed", "77", P::kSpeedSB, 77, "77"},
                                           BoundRow{"MorravixCnt", "0", P::kMorravixCntSB, 1, "1"},
                                           BoundRow{"MorravixCnt", "80", P::kMorravixCntSB, 50, "50"},
                                           BoundRow{"DspMode", "5", P::kDspModeRG, 1, "1"},
                                           BoundRow{"DspMode", "-4", P::kDspModeRG, -1, "-1"},
                                           BoundRow{"DspMode", "1", P::kDspModeRG, 1, "1"}));

TEST(SettingsDialog, OkWithNoStopConditionTicksTheKeyAndWritesNothingUntilTheSecondOk) {
    SaverProgram program;
    // Holds only Speed, so the stop flags take their defaults, and the first OK can be checked by
    // comparing the whole file.
    const std::string before = "[Morravix]\nSpeed=40\n";
    const std::string file = program.writeSettings(before);
    EXPECT_EQ(runDialog(program,
                        [&](headless::HeadlessDialogForm& dialog) {
                            // All three are cleared, since a single one left ticked would already
                            // be a stop condition and the first OK would write the file.
                            dialog.setChecked(P::kStopOnKeyCbx, false);
                            dialog.setChecked(P::kStopOnMouseMoveCbx, false);
                            dialog.setChecked(P::kStopOnMouseClickCbx, false);
                            dialog.click(P::kOkBtn);
                            // The first OK only repairs the choice: it ticks the key box and stays
                            // open, leaving the file untouched. The second finds a stop condition,
                            // writes and closes.
                            EXPECT_TRUE(dialog.checked(P::kStopOnKeyCbx));
                            EXPECT_TRUE(dialog.visible());
                            EXPECT_EQ(readFile(file), before);
                            dialog.click(P::kOkBtn);
                        }),
              0);
    EXPECT_EQ(storedValue(file, "StopOnKey"), "1");
    EXPECT_EQ(storedValue(file, "StopOnMouseMove"), "0");
    EXPECT_EQ(storedValue(file, "StopOnMouseClick"), "0");
    EXPECT_EQ(storedValue(file, "Speed"), "40");
    // The correction is silent; no message box tells the user about it.
    EXPECT_TRUE(program.system.errorBoxes().empty());
}

TEST(SettingsDialog, CancelLeavesTheFileAsItWas) {
    SaverProgram program;
    // The file is compared byte for byte below, so changed line ends or a lost note would fail the
    // test as surely as a changed value.
    const std::string before = "[Morravix]\r\nSpeed=40\r\n; a note\r\n";
    const std::string file = program.writeSettings(before);
    EXPECT_EQ(runDialog(program,
                        [](headless::HeadlessDialogForm& dialog) {
                            // Changes a scroll bar and a text field first, so there is something
                            // for Cancel to discard.
                            dialog.setScrollPosition(P::kSpeedSB, 90);
                            dialog.setText(P::kScriptFileEd, "other.mvs");
                            dialog.click(P::kCancelBtn);
                            EXPECT_FALSE(dialog.visible());
                        }),
              0);
    EXPECT_EQ(readFile(file), before);
}

TEST(SettingsDialog, ARefusedWriteShowsTheErrorAndKeepsTheDialogOpen) {
    SaverProgram program;
    // The settings path lies below a regular file, which no one can write through: beside
    // an executable "in" that file, or in a configuration folder that is that file.
    const std::string blocker = program.folder.write("blocker", "a file, not a folder");
    // Covers the case where the settings live in the configuration folder; the executable path
    // below covers the case where they lie beside the program.
    const ScopedEnvironment config("XDG_CONFIG_HOME", blocker);
    const std::string executable = (std::filesystem::path(blocker) / "morravix.scr").string();
    program.system.setExecutablePath(executable);
    // Worked out after the environment is changed and from the same executable path the program is
    // given, so the test and the dialog mean the same file.
    const std::string file = SettingsFilePath(executable);
    EXPECT_EQ(runDialog(program,
                        [&](headless::HeadlessDialogForm& dialog) {
                            dialog.click(P::kOkBtn);
                            EXPECT_TRUE(dialog.visible());
                            // The message names the file that could not be written and ends in a
                            // full stop added to the text. Exactly one box is expected for the one
                            // click.
                            const std::vector<headless::ErrorBox> expected{
                                {"Morravix", formatMessage(kJapaneseTexts.cannotWrite, file) + "."}};
                            EXPECT_EQ(program.system.errorBoxes(), expected);
                            // The failed OK left the dialog open, so Cancel is needed to end the
                            // run.
                            dialog.click(P::kCancelBtn);
                        }),
              0);
    EXPECT_FALSE(program.app.dialogForm()->visible());
    // The attempt must not replace or change the regular file that stands in the way of the
    // folder.
    EXPECT_EQ(readFile(blocker), "a file, not a folder");
}

TEST(SettingsDialog, TheOpenDialogStartsFromItsOwnRememberedName) {
    SaverProgram program;
    const std::string file = program.writeSettings("[Morravix]\nScript=stored.mvs\n");
    // One answer for each click on the browse button, in order: a chosen file, then two cancelled
    // dialogs.
    program.app.fileDialogAnswers = {std::string("/figures/chosen.mvs"), std::nullopt, std::nullopt};
    EXPECT_EQ(runDialog(program,
                        [](headless::HeadlessDialogForm& dialog) {
                            EXPECT_EQ(dialog.text(P::kScriptFileEd), "stored.mvs");
                            dialog.click(P::kButton1); // chooses
                            EXPECT_EQ(dialog.text(P::kScriptFileEd), "/figures/chosen.mvs");
                            // Changes the field only. The next request must still start from the
                            // file chosen last, which shows that the remembered name is kept apart
                            // from the field's text.
                            dialog.setText(P::kScriptFileEd, "typed.mvs");
                            dialog.click(P::kButton1); // cancels
                            EXPECT_EQ(dialog.text(P::kScriptFileEd), "typed.mvs");
                            // A second cancelled dialog, to show that cancelling does not alter
                            // the remembered name either.
                            dialog.click(P::kButton1); // cancels
                            dialog.click(P::kOkBtn);
                        }),
              0);
    const auto& requests = program.app.fileDialogRequests();
    ASSERT_EQ(requests.size(), 3u);
    // Before anything has been chosen, the remembered name is the script read from the settings.
    EXPECT_EQ(requests[0].fileName, "stored.mvs");
    EXPECT_EQ(requests[1].fileName, "/figures/chosen.mvs"); // typed text does not move it
    EXPECT_EQ(requests[2].fileName, "/figures/chosen.mvs");
    EXPECT_EQ(requests[0].filterDescription, "Morravixスクリプト(*.mvs)");
    EXPECT_EQ(requests[0].filterPattern, "*.mvs");
    // Written as typed, though no such file exists.
    EXPECT_EQ(storedValue(file, "Script"), "typed.mvs");
}

TEST(SettingsDialog, EveryAboutClickShowsAFreshModalBox) {
    SaverProgram program;
    std::vector<std::string> versions;
    // Called while an about box is up, with the layout that box shows. One version is collected
    // per box, so two entries prove that the hook ran for both clicks.
    program.app.whileModalBox = [&](const DialogLayout& layout) {
        const ControlSpec* version = findControl(layout, "Version");
        ASSERT_NE(version, nullptr);
        versions.emplace_back(version->caption);
    };
    EXPECT_EQ(runDialog(program,
                        [](headless::HeadlessDialogForm& dialog) {
                            dialog.click(P::kAboutBtn);
                            dialog.click(P::kAboutBtn);
                            // Closing the about box returns to the settings dialog and does not
                            // close it as well.
                            EXPECT_TRUE(dialog.visible());
                            dialog.click(P::kCancelBtn);
                        }),
              0);
    EXPECT_EQ(program.app.modalBoxes(), (std::vector<std::string>{"AboutBox", "AboutBox"}));
    EXPECT_EQ(versions, (std::vector<std::string>{"Version  1.02", "Version  1.02"}));
}

TEST(DialogLayouts, HoldEveryControlInTabOrderWithItsRange) {
    const DialogLayout& layout = MorravixPramSetLayout();
    std::vector<std::string_view> names;
    for (const ControlSpec& control : layout.controls) names.push_back(control.name);
    // The order of the controls in the layout is the tab order. The lists are compared whole, so a
    // control that is added, dropped, renamed or moved fails here.
    const std::vector<std::string_view> tabOrder{
        "GroupBox1", "Label8",    "Label9",       "SpeedSB",  "GroupBox2", "Label2",       "Label4",
        "MorravixCntSB", "GroupBox7", "StopOnKeyCbx", "StopOnMouseMoveCbx", "StopOnMouseClickCbx", "OkBtn",
        "CancelBtn", "AboutBtn",  "DspModeRG",    "GroupBox3", "Button1", "ScriptFileEd"};
    EXPECT_EQ(names, tabOrder);

    struct RangeRow {
        std::string_view name;
        std::int32_t minimum, maximum;
    };
    // The same limits to which the dialog bounds stored values, 5 to 200 and 1 to 50, so each
    // bounded value has a position on its bar.
    for (const RangeRow& row : {RangeRow{"SpeedSB", 5, 200}, RangeRow{"MorravixCntSB", 1, 50}}) {
        const ControlSpec* bar = findControl(layout, row.name);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->kind, ControlKind::ScrollBar);
        EXPECT_EQ(bar->minimum, row.minimum) << row.name;
        EXPECT_EQ(bar->maximum, row.maximum) << row.name;
    }
    // Every child follows its group.
    for (std::size_t i = 0; i < layout.controls.size(); ++i) {
        const std::string_view parent = layout.controls[i].parent;
        // An empty parent means the control belongs to no group and has nothing to follow.
        if (parent.empty()) continue;
        bool before = false;
        // Looks only at the entries ahead of this one, so a group that comes later fails just like
        // one that does not exist.
        for (std::size_t j = 0; j < i; ++j) before = before || layout.controls[j].name == parent;
        EXPECT_TRUE(before) << layout.controls[i].name;
    }
    EXPECT_TRUE(findControl(layout, "OkBtn")->isDefault);
    EXPECT_FALSE(findControl(layout, "CancelBtn")->isDefault);
    // The position in this list is the stored DspMode: 0 is Type-A and 1 is Type-B. Swapping the
    // items would change the meaning of existing settings files.
    EXPECT_EQ(findControl(layout, "DspModeRG")->items, (std::vector<std::string_view>{"Type-A", "Type-B"}));

    const DialogLayout& about = TAboutBox::Layout();
    const ControlSpec* ok = findControl(about, "OKButton");
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault && ok->closesDialog);
    EXPECT_EQ(about.controls.front().name, "OKButton"); // it has the focus when the box opens
    int credits = 0;
    for (const ControlSpec& control : about.controls) {
        // The credit lines are told from the panel's other controls by position alone, so moving a
        // control across 110 changes the count.
        if (control.parent == "Panel1" && control.top >= 110) ++credits;
    }
    EXPECT_EQ(credits, 3);
}

// Every caption of the two layouts in both languages: the Japanese exactly as the program
// has always shown it, the English that fits the same controls.
TEST(DialogLayouts, CaptionsInBothLanguages) {
    struct Row {
        std::string_view control; // "" for the layout's own caption
        std::string_view japanese, english;
    };
    // Covers 16 of the 19 controls; the two scroll bars and the script field are left out.
    const Row settings[] = {
        {"", "Morravix パラメータ設定", "Morravix Settings"},
        {"GroupBox1", "Speed", "Speed"},
        {"Label8", "高速", "Max"},
        {"Label9", "低速", "Min"},
        {"GroupBox2", "Morravix数", "Number of figures"},
        {"Label2", "少数", "Min"},
        {"Label4", "多数", "Max"},
        {"GroupBox7", "終了条件", "Ends on"},
        {"StopOnKeyCbx", "キー操作", "Key press"},
        {"StopOnMouseMoveCbx", "マウス移動", "Movement"},
        {"StopOnMouseClickCbx", "マウスボタン", "Click"},
        {"OkBtn", "OK", "OK"},
        {"CancelBtn", "Cancel", "Cancel"},
        {"AboutBtn", "About", "About"},
        {"DspModeRG", "Type", "Type"},
        {"GroupBox3", "Script File", "Script File"},
        {"Button1", "参照", "Browse"},
    };
    // The Japanese caption is in half-width katakana. The comparison is exact, so the full-width
    // form of the same word would not match.
    const Row about[] = {
        {"", "ﾊﾞｰｼﾞｮﾝ情報", "About Morravix"},
        {"OKButton", "OK", "OK"},
        {"ProductName", "Morravix", "Morravix"},
        {"Version", "Version  1.02", "Version  1.02"},
    };
    // The language is passed to the layout functions here, so both can be checked in one process
    // whatever the environment says.
    for (const bool english : {false, true}) {
        const Language language = english ? Language::English : Language::Japanese;
        // The rows are taken by reference with a deduced type, which keeps the array's length, so
        // one lambda serves both tables.
        const auto check = [&](const DialogLayout& layout, const auto& rows) {
            for (const Row& row : rows) {
                const std::string_view expected = english ? row.english : row.japanese;
                if (row.control.empty()) {
                    EXPECT_EQ(layout.caption, expected);
                    continue;
                }
                const ControlSpec* control = findControl(layout, row.control);
                // A missing control ends the check of this layout only; the remaining layouts are
                // still checked.
                ASSERT_NE(control, nullptr) << row.control;
                EXPECT_EQ(control->caption, expected) << row.control;
            }
        };
        check(MorravixPramSetLayout(language), settings);
        check(TAboutBox::Layout(language), about);
        // The items are the same in both languages, unlike the captions around them.
        EXPECT_EQ(findControl(MorravixPramSetLayout(language), "DspModeRG")->items,
                  (std::vector<std::string_view>{"Type-A", "Type-B"}));
    }

    // The program shows the user's language; the browse filter follows it.
    SaverProgram program;
    // No language is passed in this part: the variable alone selects English, for the dialog as
    // well as for the filter text.
    const ScopedEnvironment chosen("MORRAVIX_LANG", "en");
    // The browse dialog is cancelled, but the request is recorded all the same, and its filter
    // text is all this part needs.
    program.app.fileDialogAnswers = {std::nullopt};
    EXPECT_EQ(runDialog(program,
                        [](headless::HeadlessDialogForm& dialog) {
                            dialog.click(P::kButton1);
                            dialog.click(P::kCancelBtn);
                        }),
              0);
    EXPECT_EQ(program.app.fileDialogRequests().at(0).filterDescription, "Morravix scripts (*.mvs)");
    EXPECT_EQ(program.app.dialogForm()->layout().caption, "Morravix Settings");
}

} // namespace
} // namespace morravix::testing
