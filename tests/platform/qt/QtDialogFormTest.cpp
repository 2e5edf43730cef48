// The settings dialog rendered with Qt from its layout table, driven like a user would:
// every control with its caption, range and place in the tab order, and the OK, Cancel,
// About and browse flows against the dialog's real handlers and a real settings file.
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFontInfo>
#include <QImage>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "AboutDlg/TAboutBox.h"
#include "MvSet/TMorravixPramSet.h"
#include "content/SaverSettings.h"
#include "content/ScriptLoader.h"
#include "platform/qt/QtDialogForm.h"
#include "platform/qt/QtUi.h"
#include "runtime/Paths.h"
#include "tests/platform/qt/DisplaylessHost.h"
#include "tests/support/BmpWriter.h"
#include "tests/support/ScopedEnvironment.h"

// Failures print texts, not UTF-16 units.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace morravix::qt {
namespace {

namespace fs = std::filesystem;

// Reads in binary, so comparisons see the exact bytes, line ends included. A file that cannot be
// opened gives an empty string.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Passes the length along, because a string_view need not end in a null character.
QString qt(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Gives each test its own folder, settings file path, system and application. openDialog() has to
// come before control() and click(), which look the widgets up in the application's current
// dialog.
class QtDialogFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt reads this when its application object is made, so it must be set before Qt starts.
        // The offscreen platform needs no display.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The name of a parameterized test holds a slash, which would otherwise make a nested
        // folder: "Name/Latin1" becomes "Name-Latin1".
        std::replace(test.begin(), test.end(), '/', '-'); // a case of a table
        // The process id keeps test programs that run at the same time apart, and the test's name
        // does the same for tests within one program. A folder left behind under the same name is
        // removed first.
        folder_ = fs::temp_directory_path() / ("morravix-dialog-" + std::to_string(::getpid()) + "-" + test);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // Only the path is set here. The file does not exist until a test or the OK button writes
        // it.
        settingsFile_ = (folder_ / "morravix.ini").string();
        system_ = std::make_unique<DisplaylessSystem>(qt_, std::vector<std::string>{"morravix", "/c"});
        application_ = std::make_unique<DisplaylessApplication>(*system_, qt_);
    }
    void TearDown() override {
        // The application goes first, because its destructor still calls the system to take its
        // listener back.
        application_.reset();
        system_.reset();
        fs::remove_all(folder_);
    }

    // The dialog as the program makes it for "/c": created, loaded, shown.
    QtDialogForm& openDialog() {
        // The handlers must exist before the form, which calls them while it is created and for as
        // long as it is open. The fixture keeps them alive.
        pramSet_ = std::make_unique<TMorravixPramSet>(*application_, settingsFile_);
        application_->createDialogForm(MorravixPramSetLayout(), *pramSet_, 0);
        QtDialogForm& form = *application_->dialogForm();
        form.show();
        return form;
    }
    // The cast gives null both for a name that is missing and for a widget of another class.
    // Either is reported here, but callers use the result directly, so the name and the type must
    // match the layout table.
    template <typename Widget>
    Widget* control(std::string_view name) {
        auto* widget = qobject_cast<Widget*>(application_->dialogForm()->control(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // The click is delivered before this returns, and so is all its handler does. A button that
    // opens a modal window therefore blocks here until that window closes, which is why
    // whenModal() must be called first.
    void click(std::string_view button) { QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton); }

    // Runs `act` on the next modal window once it is up, while the caller's exec() runs.
    static void whenModal(std::function<void(QWidget*)> act) {
        // Lives on the heap, since this function returns long before the modal window opens. The
        // lambda copies the timer's pointer and `act` for the same reason.
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, act] {
            QWidget* modal = QApplication::activeModalWidget();
            // The window can be active before it is visible, so the timer keeps polling until both
            // hold.
            if (modal == nullptr || !modal->isVisible()) return;
            // Stopped before `act` runs, because `act` may process events and would otherwise be
            // called again. The timer is in the middle of its own signal here, so it is deleted
            // later and not at once.
            poll->stop();
            poll->deleteLater();
            act(modal);
        });
        poll->start(10);
    }

    fs::path folder_;
    std::string settingsFile_;
    // Declared before the system and the application, which hold references to it, so that it is
    // destroyed after them.
    QtUi qt_;
    std::unique_ptr<DisplaylessSystem> system_;
    std::unique_ptr<DisplaylessApplication> application_;
    std::unique_ptr<TMorravixPramSet> pramSet_;
};

TEST_F(QtDialogFormTest, EveryControlOfTheTableIsThereAtItsPlace) {
    QtDialogForm& form = openDialog();
    QDialog& dialog = form.widget();
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Morravix パラメータ設定"));
    EXPECT_EQ(dialog.size(), QSize(350, 284));
    EXPECT_EQ(dialog.pos(), QPoint(200, 107));

    for (const ControlSpec& entry : MorravixPramSetLayout().controls) {
        QWidget* widget = form.control(entry.name);
        ASSERT_NE(widget, nullptr) << entry.name;
        // Qt measures a widget's place from its parent, so the table's left and top are relative
        // to the group box a control sits in, not to the dialog.
        EXPECT_EQ(widget->geometry(), QRect(entry.left, entry.top, entry.width, entry.height)) << entry.name;
        // An empty parent in the table means the dialog itself.
        const QWidget* expectedParent = entry.parent.empty() ? &dialog : form.control(entry.parent);
        EXPECT_EQ(widget->parentWidget(), expectedParent) << entry.name;
    }

    struct Caption {
        const char* name;
        const char* text;
    };
    const Caption captions[] = {
        {"GroupBox1", "Speed"},       {"GroupBox2", "Morravix数"},  {"GroupBox7", "終了条件"},
        {"GroupBox3", "Script File"}, {"DspModeRG", "Type"},
    };
    for (const Caption& c : captions) EXPECT_EQ(control<QGroupBox>(c.name)->title(), QString::fromUtf8(c.text)) << c.name;
    const Caption labels[] = {{"Label8", "高速"}, {"Label9", "低速"}, {"Label2", "少数"}, {"Label4", "多数"}};
    for (const Caption& c : labels) EXPECT_EQ(control<QLabel>(c.name)->text(), QString::fromUtf8(c.text)) << c.name;
    const Caption boxes[] = {{"StopOnKeyCbx", "キー操作"}, {"StopOnMouseMoveCbx", "マウス移動"}, {"StopOnMouseClickCbx", "マウスボタン"}};
    for (const Caption& c : boxes) EXPECT_EQ(control<QCheckBox>(c.name)->text(), QString::fromUtf8(c.text)) << c.name;
    const Caption buttons[] = {{"OkBtn", "OK"}, {"CancelBtn", "Cancel"}, {"AboutBtn", "About"}, {"Button1", "参照"}};
    for (const Caption& c : buttons) EXPECT_EQ(control<QPushButton>(c.name)->text(), QString::fromUtf8(c.text)) << c.name;

    struct Range {
        const char* name;
        int minimum, maximum;
    };
    for (const Range& r : {Range{"SpeedSB", 5, 200}, Range{"MorravixCntSB", 1, 50}}) {
        QScrollBar* bar = control<QScrollBar>(r.name);
        EXPECT_EQ(bar->orientation(), Qt::Horizontal) << r.name;
        EXPECT_EQ(bar->minimum(), r.minimum) << r.name;
        EXPECT_EQ(bar->maximum(), r.maximum) << r.name;
        EXPECT_EQ(bar->singleStep(), 1) << r.name;
        EXPECT_EQ(bar->pageStep(), 1) << r.name;
    }
    // The children come in the order they were created, so index 0 is the first choice of the
    // table.
    const QList<QRadioButton*> choices = control<QGroupBox>("DspModeRG")->findChildren<QRadioButton*>();
    ASSERT_EQ(choices.size(), 2);
    EXPECT_EQ(choices[0]->text(), "Type-A");
    EXPECT_EQ(choices[1]->text(), "Type-B");
    // Two columns: side by side.
    EXPECT_EQ(choices[0]->y(), choices[1]->y());
    EXPECT_LT(choices[0]->x(), choices[1]->x());

    // The default button is the one Enter presses from the other controls.
    EXPECT_TRUE(control<QPushButton>("OkBtn")->isDefault());
    EXPECT_FALSE(control<QPushButton>("CancelBtn")->isDefault());
    // The Windows font of the layout is drawn with an installed Japanese one.
    EXPECT_EQ(QFontInfo(dialog.font()).family(), "IPAPGothic");
}

TEST_F(QtDialogFormTest, InEnglishEveryCaptionIsTheEnglishOne) {
    // Set before the dialog is made and held to the end of the test, because the About box and the
    // file dialog are only made at the clicks below and must find the language still set.
    const testing::ScopedEnvironment english("MORRAVIX_LANG", "en");
    QtDialogForm& form = openDialog();
    EXPECT_EQ(form.widget().windowTitle(), "Morravix Settings");
    struct Caption {
        const char* name;
        const char* text;
    };
    const Caption groups[] = {{"GroupBox1", "Speed"},       {"GroupBox2", "Number of figures"}, {"GroupBox7", "Ends on"},
                              {"GroupBox3", "Script File"}, {"DspModeRG", "Type"}};
    for (const Caption& c : groups) EXPECT_EQ(control<QGroupBox>(c.name)->title(), c.text) << c.name;
    const Caption labels[] = {{"Label8", "Max"}, {"Label9", "Min"}, {"Label2", "Min"}, {"Label4", "Max"}};
    for (const Caption& c : labels) EXPECT_EQ(control<QLabel>(c.name)->text(), c.text) << c.name;
    const Caption boxes[] = {{"StopOnKeyCbx", "Key press"}, {"StopOnMouseMoveCbx", "Movement"}, {"StopOnMouseClickCbx", "Click"}};
    for (const Caption& c : boxes) EXPECT_EQ(control<QCheckBox>(c.name)->text(), c.text) << c.name;
    const Caption buttons[] = {{"OkBtn", "OK"}, {"CancelBtn", "Cancel"}, {"AboutBtn", "About"}, {"Button1", "Browse"}};
    for (const Caption& c : buttons) EXPECT_EQ(control<QPushButton>(c.name)->text(), c.text) << c.name;

    QString about;
    // Lambdas passed to whenModal() may write to the test's locals by reference: they run inside
    // the click() that follows, which returns only when the box has closed.
    whenModal([&](QWidget* box) {
        about = box->windowTitle();
        QTest::mouseClick(box->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
    });
    click("AboutBtn");
    EXPECT_EQ(about, "About Morravix");

    QString filter;
    whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        filter = dialog->selectedNameFilter();
        dialog->reject();
    });
    click("Button1");
    EXPECT_EQ(filter, "Morravix scripts (*.mvs)");
}

// The pixels a control's caption has where its style draws it, and the caption.
struct CaptionRoom {
    // Empty for a widget that has no caption to measure.
    QString text;
    int room = 0;
};

// Asks the style where it would draw the caption, so the box or circle in front of the text and
// the frame around it are already taken off. initFrom() copies only the widget's general state, so
// the text has to be added by hand.
CaptionRoom buttonRoom(QAbstractButton* button, QStyle::SubElement contents) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    return {button->text(), button->style()->subElementRect(contents, &option, button).width()};
}

CaptionRoom captionRoom(QWidget* widget) {
    if (auto* box = qobject_cast<QCheckBox*>(widget)) return buttonRoom(box, QStyle::SE_CheckBoxContents);
    if (auto* choice = qobject_cast<QRadioButton*>(widget)) return buttonRoom(choice, QStyle::SE_RadioButtonContents);
    if (auto* button = qobject_cast<QPushButton*>(widget)) return buttonRoom(button, QStyle::SE_PushButtonContents);
    if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        // The style is told that the group has both a title and a frame, since the place of the
        // title depends on both.
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        // The title's own rectangle follows the length of its text, so its width would prove
        // nothing. The room runs from where the title starts to the group's right edge: a title
        // starting at 8 in a group 100 wide has 92.
        return {group->title(), group->width() - label.left()};
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) return {label->text(), label->contentsRect().width()};
    return {};
}

// Every caption of both layouts, in both languages, within the room its control gives it.
TEST_F(QtDialogFormTest, EveryCaptionFitsItsControlInBothLanguages) {
    // The forms below are built straight from their layouts and not through the application, so Qt
    // has to be started here.
    qt_.start();
    for (const Language language : {Language::Japanese, Language::English}) {
        for (const DialogLayout* layout : {&MorravixPramSetLayout(language), &TAboutBox::Layout(language)}) {
            QtDialogForm form(*layout, nullptr, nullptr, [](const std::function<void()>& handler) { handler(); }, {});
            form.show();
            QList<QWidget*> widgets = form.widget().findChildren<QWidget*>();
            // Guards against a loop that skips everything. The settings dialog must give 18
            // captions: five groups, four labels, three check boxes, four push buttons and two
            // radio choices.
            int measured = 0;
            for (QWidget* widget : widgets) {
                const CaptionRoom caption = captionRoom(widget);
                if (caption.text.isEmpty()) continue;
                ++measured;
                // Measured in the widget's own font, because a control need not use the dialog's.
                // A caption exactly as wide as its room still fits.
                const int needs = QFontMetrics(widget->font()).horizontalAdvance(caption.text);
                EXPECT_LE(needs, caption.room) << layout->name << " " << widget->objectName().toStdString() << " \""
                                               << caption.text.toStdString() << "\"";
            }
            EXPECT_EQ(measured, layout == &TAboutBox::Layout(language) ? 6 : 18) << layout->name;
        }
    }
}

TEST_F(QtDialogFormTest, TabGoesThroughTheControlsInTheTablesOrder) {
    QtDialogForm& form = openDialog();
    QStringList expected;
    for (const ControlSpec& entry : MorravixPramSetLayout().controls) {
        // The group box itself takes no focus. Its choices do, and they are listed by text because
        // the table has no entries of their own for them.
        if (entry.kind == ControlKind::RadioGroup) {
            for (QRadioButton* choice : form.control(entry.name)->findChildren<QRadioButton*>()) expected << choice->text();
        } else if (form.control(entry.name)->focusPolicy() != Qt::NoFocus) {
            expected << qt(entry.name);
        }
    }
    // These two checks keep the comparison from passing on a list that lacks the dialog's first
    // control or its edit field.
    ASSERT_EQ(expected.front(), "SpeedSB");
    ASSERT_TRUE(expected.contains("ScriptFileEd"));
    QStringList visited;
    // The focus chain is a ring, so the walk has to start at the table's first control and take
    // exactly as many steps as there are entries. Widgets that take no focus are part of the ring
    // and are passed over.
    QWidget* widget = form.control("SpeedSB");
    for (qsizetype i = 0; i < expected.size(); ++i) {
        visited << (qobject_cast<QRadioButton*>(widget) ? qobject_cast<QRadioButton*>(widget)->text() : widget->objectName());
        widget = widget->nextInFocusChain();
        while (widget->focusPolicy() == Qt::NoFocus) widget = widget->nextInFocusChain();
    }
    EXPECT_EQ(visited, expected);
}

TEST_F(QtDialogFormTest, WithoutASettingsFileTheDefaultsShowAndOkWritesThem) {
    openDialog();
    EXPECT_EQ(control<QScrollBar>("SpeedSB")->value(), 10);
    EXPECT_EQ(control<QScrollBar>("MorravixCntSB")->value(), 5);
    EXPECT_TRUE(control<QGroupBox>("DspModeRG")->findChildren<QRadioButton*>()[0]->isChecked());
    for (const char* box : {"StopOnKeyCbx", "StopOnMouseMoveCbx", "StopOnMouseClickCbx"}) {
        EXPECT_TRUE(control<QCheckBox>(box)->isChecked()) << box;
    }
    EXPECT_EQ(control<QLineEdit>("ScriptFileEd")->text(), "");
    // The empty field shows what plays when nothing is chosen.
    EXPECT_EQ(control<QLineEdit>("ScriptFileEd")->placeholderText(), "/usr/share/morravix/samples/chick/chick.mvs");

    // Enter presses the default button.
    QTest::keyClick(control<QScrollBar>("SpeedSB"), Qt::Key_Return);
    EXPECT_TRUE(application_->terminated());
    // The values checked below are the defaults, so the existence of the file is what shows that
    // OK wrote them.
    ASSERT_TRUE(fs::exists(settingsFile_));
    const SaverSettings written = ReadSettings(settingsFile_);
    EXPECT_EQ(written.Speed, 10);
    EXPECT_EQ(written.MorravixCnt, 5);
    EXPECT_EQ(written.DspMode, 0);
    EXPECT_TRUE(written.StopOnKey && written.StopOnMouseMove && written.StopOnMouseClick);
}

TEST_F(QtDialogFormTest, OutOfRangeSettingsShowBoundedAndAreWrittenBackBounded) {
    // One stop condition stays on, because OK keeps the dialog open when there is none. Speed 500
    // must come back as 200 and MorravixCnt 0 as 1, the ends of their scroll bars.
    std::ofstream(settingsFile_) << "[Morravix]\nSpeed=500\nMorravixCnt=0\nDspMode=-4\nStopOnKey=0\n"
                                    "StopOnMouseMove=0\nStopOnMouseClick=1\nScript=/no/such.mvs\n";
    openDialog();
    EXPECT_EQ(control<QScrollBar>("SpeedSB")->value(), 200);
    EXPECT_EQ(control<QScrollBar>("MorravixCntSB")->value(), 1);
    // A mode that matches no choice leaves both buttons off. The dialog then writes -1, whatever
    // the file held before, here -4.
    for (QRadioButton* choice : control<QGroupBox>("DspModeRG")->findChildren<QRadioButton*>()) EXPECT_FALSE(choice->isChecked());
    QLineEdit* edit = control<QLineEdit>("ScriptFileEd");
    EXPECT_EQ(edit->text(), "/no/such.mvs");
    edit->clear();
    // Typed key by key, as a user would, with a space in the path to show that it survives the
    // round trip.
    QTest::keyClicks(edit, "/typed/by hand.mvs");
    click("OkBtn");
    const SaverSettings written = ReadSettings(settingsFile_);
    EXPECT_EQ(written.Speed, 200);
    EXPECT_EQ(written.MorravixCnt, 1);
    EXPECT_EQ(written.DspMode, -1);
    EXPECT_FALSE(written.StopOnKey);
    EXPECT_TRUE(written.StopOnMouseClick);
    EXPECT_EQ(written.scriptPath, "/typed/by hand.mvs");
}

// A script folder whose name is not UTF-8: unzipped from a Japanese Windows archive, or
// named in Latin-1.
struct StoredPathCase {
    const char* name;
    std::string folder; // its bytes
    std::string shown;  // what the edit shows of them
};

// The base fixture already derives from ::testing::Test, so only the parameter interface is added
// here.
class QtDialogStoredPath : public QtDialogFormTest, public ::testing::WithParamInterface<StoredPathCase> {};

// The edit can hold only text, and for some folder names the text cannot be turned back into the
// stored bytes. An untouched edit must therefore write the path as it was read, not as it is
// shown.
TEST_P(QtDialogStoredPath, ShownAsTextAndWrittenBackAsStoredWhenLeftAlone) {
    const fs::path scripts = folder_ / GetParam().folder;
    fs::create_directories(scripts);
    std::ofstream(scripts / "walk.mvs", std::ios::binary) << "[PtnDef]\r\nwalk1.bmp\r\n[/PtnDef]\r\n";
    morravix::testing::writeBmpFile((scripts / "walk1.bmp").string(), morravix::testing::solidImage(4, 4, 0xFF0000));
    // Compared byte for byte after OK, so it has to hold every key, in the order and form in which
    // the dialog writes them.
    const std::string stored =
        "[Morravix]\nSpeed=20\nMorravixCnt=5\nDspMode=1\nStopOnKey=1\nStopOnMouseMove=0\nStopOnMouseClick=1\n"
        "Script=" + (scripts / "walk.mvs").string() + "\n";
    std::ofstream(settingsFile_, std::ios::binary) << stored;

    openDialog();
    EXPECT_EQ(control<QLineEdit>("ScriptFileEd")->text(), qt(folder_.string() + "/" + GetParam().shown + "/walk.mvs"));
    click("OkBtn");
    EXPECT_TRUE(application_->terminated());
    // Nothing was edited, so the file must be identical, the path's bytes included.
    EXPECT_EQ(readFile(settingsFile_), stored);
    ScriptData script;
    // Following the written path shows that it still names the real folder. The script lists one
    // bitmap, hence the one pattern.
    LoadScript(ReadSettings(settingsFile_).scriptPath, script);
    EXPECT_EQ(script.PatternCount, 1);
}

// The Latin-1 byte is not valid UTF-8 and shows as one replacement character, from which it could
// not be recovered. The Shift-JIS name is recognised and shown as the same characters in UTF-8, so
// its shown bytes differ from the stored ones as well.
INSTANTIATE_TEST_SUITE_P(Table, QtDialogStoredPath,
                         ::testing::Values(StoredPathCase{"Latin1", "caf\xE9", "caf\xEF\xBF\xBD"},
                                           // 表示 and ソフト, each with a trail byte "\\"
                                           StoredPathCase{"ShiftJis", "\x95\x5C\x8E\xA6\x83\x5C\x83\x74\x83\x67",
                                                          "\xE8\xA1\xA8\xE7\xA4\xBA\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QtDialogFormTest, OkWithNoStopConditionTicksTheKeyAndStaysOpen) {
    std::ofstream(settingsFile_) << "[Morravix]\nSpeed=30\n";
    const std::string before = readFile(settingsFile_);
    openDialog();
    // The file names no stop condition, so all three boxes start ticked and one click each clears
    // them.
    for (const char* box : {"StopOnKeyCbx", "StopOnMouseMoveCbx", "StopOnMouseClickCbx"}) {
        QTest::mouseClick(control<QCheckBox>(box), Qt::LeftButton);
        ASSERT_FALSE(control<QCheckBox>(box)->isChecked()) << box;
    }
    // The first OK only ticks the key box: the dialog stays open and the file keeps its bytes. The
    // user sees the change and has to confirm it with a second OK.
    click("OkBtn");
    EXPECT_TRUE(control<QCheckBox>("StopOnKeyCbx")->isChecked());
    EXPECT_FALSE(application_->terminated());
    EXPECT_EQ(readFile(settingsFile_), before);

    click("OkBtn");
    EXPECT_TRUE(application_->terminated());
    const SaverSettings written = ReadSettings(settingsFile_);
    EXPECT_TRUE(written.StopOnKey);
    EXPECT_FALSE(written.StopOnMouseMove);
    EXPECT_FALSE(written.StopOnMouseClick);
}

TEST_F(QtDialogFormTest, CancelAndTheCloseBoxWriteNothing) {
    std::ofstream(settingsFile_) << "[Morravix]\nSpeed=30\n";
    const std::string before = readFile(settingsFile_);
    for (const bool closeBox : {false, true}) {
        openDialog();
        // Both values are changed first, so that a write on the way out would show in the file.
        control<QScrollBar>("SpeedSB")->setValue(120);
        QTest::mouseClick(control<QGroupBox>("DspModeRG")->findChildren<QRadioButton*>()[1], Qt::LeftButton);
        if (closeBox) {
            application_->dialogForm()->widget().close();
        } else {
            click("CancelBtn");
        }
        EXPECT_TRUE(application_->terminated()) << closeBox;
        EXPECT_FALSE(application_->dialogForm()->widget().isVisible()) << closeBox;
        EXPECT_EQ(readFile(settingsFile_), before) << closeBox;
        application_ = std::make_unique<DisplaylessApplication>(*system_, qt_);
    }
}

TEST_F(QtDialogFormTest, EscapeClosesNothing) {
    openDialog();
    // A QDialog normally closes on Escape, so the form has to hold that back. It must neither hide
    // the dialog nor end the program.
    QTest::keyClick(&application_->dialogForm()->widget(), Qt::Key_Escape);
    EXPECT_TRUE(application_->dialogForm()->widget().isVisible());
    EXPECT_FALSE(application_->terminated());
}

TEST_F(QtDialogFormTest, AboutShowsAFreshModalBoxEachTime) {
    openDialog();
    // The second round shows that closing the first box leaves nothing behind that keeps a new one
    // from opening or changes what it shows.
    for (int round = 0; round < 2; ++round) {
        QString caption, product, version, productFamily;
        QSize size;
        bool okHadFocus = false;
        whenModal([&](QWidget* box) {
            caption = box->windowTitle();
            size = box->size();
            product = box->findChild<QLabel*>("ProductName")->text();
            version = box->findChild<QLabel*>("Version")->text();
            // QFontInfo names the font Qt really draws with, not the one the layout asks for, so
            // this check depends on the fonts installed on the machine.
            productFamily = QFontInfo(box->findChild<QLabel*>("ProductName")->font()).family();
            auto* ok = box->findChild<QPushButton*>("OKButton");
            // hasFocus() is true only in the active window, which an offscreen window may not be.
            // focusWidget() still names the control that would have the focus.
            okHadFocus = ok->hasFocus() || box->focusWidget() == ok;
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        click("AboutBtn");
        EXPECT_EQ(caption, QString::fromUtf8("ﾊﾞｰｼﾞｮﾝ情報"));
        EXPECT_EQ(size, QSize(294, 229));
        EXPECT_EQ(product, "Morravix");
        EXPECT_EQ(version, "Version  1.02");
        EXPECT_EQ(productFamily, "Liberation Serif");
        EXPECT_TRUE(okHadFocus);
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(application_->dialogForm()->widget().isVisible());
}

TEST_F(QtDialogFormTest, TerminationSignalEndsAModalBoxAndTheProgram) {
    openDialog();
    // Shows that the signal was raised from inside the box. Without it the test could pass with no
    // box at all.
    bool boxShown = false;
    whenModal([&](QWidget*) {
        boxShown = true;
        // By default this signal kills the process, so getting past this point already needs the
        // program's own handler. The signal must end the box's nested loop as well as the program.
        std::raise(SIGTERM);
    });
    click("AboutBtn"); // returns once the signal has ended the box
    EXPECT_TRUE(boxShown);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(application_->terminated());
}

TEST_F(QtDialogFormTest, BrowseStartsAtTheStoredPathAndTakesTheChosenFile) {
    const fs::path scripts = folder_ / "scripts";
    fs::create_directories(scripts);
    std::ofstream(scripts / "walk.mvs") << "[PtnDef]\n[/PtnDef]\n";
    std::ofstream(scripts / "run.mvs") << "[PtnDef]\n[/PtnDef]\n";
    std::ofstream(settingsFile_) << "[Morravix]\nScript=" << (scripts / "walk.mvs").string() << "\n";
    openDialog();
    QLineEdit* edit = control<QLineEdit>("ScriptFileEd");

    // Cancelled: nothing changes.
    QString startDirectory, filter;
    // The details are read while the dialog is open, because it is gone once click() returns.
    whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        startDirectory = dialog->directory().absolutePath();
        filter = dialog->selectedNameFilter();
        dialog->reject();
    });
    click("Button1");
    EXPECT_EQ(startDirectory, QString::fromStdString(scripts.string()));
    EXPECT_EQ(filter, QString::fromUtf8("Morravixスクリプト(*.mvs)")); // the pattern once
    EXPECT_EQ(edit->text(), QString::fromStdString((scripts / "walk.mvs").string()));

    // Confirmed: the full path of the chosen file.
    whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        // As a user clicks the file (selectFile leaves the focused name box alone) and
        // types its name, then presses Open.
        dialog->selectFile(QString::fromStdString((scripts / "run.mvs").string()));
        // This is the object name Qt gives the name box in its own file dialog, so the test works
        // only with that dialog and not with a desktop's native one.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText("run.mvs");
        // accept() is protected in QFileDialog but public in QDialog, hence the cast. The call is
        // virtual, so the file dialog's own version still runs and checks the name.
        static_cast<QDialog*>(dialog)->accept(); // as the Open button does
    });
    click("Button1");
    EXPECT_EQ(edit->text(), QString::fromStdString((scripts / "run.mvs").string()));
}

TEST_F(QtDialogFormTest, BrowseWithAnEmptyScriptStartsInTheInstalledSamples) {
    // An installed copy's layout around this program: share/morravix/samples beside its folder.
    const fs::path program = fs::path(morravix::executablePath());
    // Two levels up from the program file: for /build/tests/program this is
    // /build/share/morravix/samples.
    const fs::path samples = program.parent_path().parent_path() / "share" / "morravix" / "samples";
    // The clean-up below deletes the whole share folder, so the test goes on only if that folder
    // was not there before.
    ASSERT_FALSE(fs::exists(samples.parent_path().parent_path())) << "left over from an earlier run";
    fs::create_directories(samples / "chick");
    openDialog();
    QString startDirectory;
    whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        startDirectory = dialog->directory().absolutePath();
        dialog->reject();
    });
    click("Button1");
    fs::remove_all(samples.parent_path().parent_path());
    // The program's folder is put into canonical form, so that a symbolic link on the way to it
    // does not make the two paths differ.
    EXPECT_EQ(startDirectory, QString::fromStdString(fs::canonical(program.parent_path().parent_path()).string() +
                                                     "/share/morravix/samples"));
}

// A label must be tall enough for what its font draws: nothing below its bottom is cut off.
TEST_F(QtDialogFormTest, AboutBoxTextFitsItsLabels) {
    openDialog();
    std::vector<std::string> tooShort;
    whenModal([&](QWidget* box) {
        for (QLabel* label : box->findChildren<QLabel*>()) {
            // The same label with room to spare below, rendered: where does its ink end?
            QLabel roomy(label->text());
            roomy.setFont(label->font());
            roomy.setAlignment(label->alignment());
            // Keeps the width, so the text wraps as in the real label, and adds 40 rows below,
            // where ink that the label would cut off can show.
            roomy.setFixedSize(label->width(), label->height() + 40);
            QImage image(roomy.size(), QImage::Format_RGB32);
            image.fill(Qt::white);
            roomy.setAutoFillBackground(false);
            // DrawChildren alone leaves out the window background, so the image stays white
            // wherever no text is drawn and any other colour counts as ink.
            roomy.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            // Starting values for a label without ink: lowest stays at -1, which the check after
            // the loops reports.
            int lowest = -1, highest = image.height();
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (image.pixel(x, y) != QColor(Qt::white).rgb()) {
                        lowest = std::max(lowest, y);
                        highest = std::min(highest, y);
                    }
                }
            }
            EXPECT_GE(lowest, 0) << label->objectName().toStdString() << " drew nothing";
            // Rows count from 0, so a label 16 high shows rows 0 to 15, and ink in row 16 is
            // already cut off.
            if (lowest >= label->height() || highest < 0) {
                tooShort.push_back(label->objectName().toStdString() + ": ink to row " + std::to_string(lowest) +
                                   " in a label of " + std::to_string(label->height()));
            }
        }
        // Closes the box whatever was found, since click() below would not return otherwise. The
        // findings are judged after that.
        QTest::mouseClick(box->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
    });
    click("AboutBtn");
    EXPECT_THAT(tooShort, ::testing::IsEmpty());
}

TEST_F(QtDialogFormTest, TheLoopRunsTheDialogUntilItCloses) {
    openDialog();
    // Set up beforehand, because run() blocks: the click has to come from a timer that fires
    // inside the loop.
    QTimer::singleShot(50, [&] { click("CancelBtn"); });
    application_->run(); // returns only once the dialog has closed
    EXPECT_TRUE(application_->terminated());
    EXPECT_FALSE(application_->dialogForm()->widget().isVisible());
}

} // namespace
} // namespace morravix::qt
