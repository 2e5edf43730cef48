// Layout tables rendered with Qt widgets at the table's absolute geometry.
#include "platform/qt/QtDialogForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>

#include <cassert>

#include "runtime/Paths.h"

namespace morravix::qt {

namespace {

// Builds a dialog of Qt widgets from a layout table and lets the program read and write them by
// control name. The constructor makes the frame, has createControl make one widget per table entry
// and file it in controls_, then links the tab order and places the window. The typed getters and
// setters reach their widget through find, which checks name and kind. A closing button, the close
// box and close() all end in closed(), which runs onClose_ once. The form keeps a reference to the
// layout and pointers to its entries, so the layout must outlive it.
QString qt(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A group's frame runs through the middle of its title, which sits on the frame's top line
// near the left, as the layouts were drawn; the children's places assume that.
constexpr const char* kGroupStyle =
    "QGroupBox { border: 1px solid palette(mid); margin-top: 6px; }"
    "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 7px; padding: 0 1px; }";

// A check box's caption starts close to its box, as on Windows: the layouts give their
// check boxes room for that and no more.
constexpr const char* kCheckBoxStyle = "QCheckBox { spacing: 3px; }";

} // namespace

// The dialog frame: Escape is no key of ours (no button is bound to it), and the close
// box is reported.
class LayoutDialog final : public QDialog {
public:
    LayoutDialog(QWidget* owner, std::function<void()> onCloseBox) : QDialog(owner), onCloseBox_(std::move(onCloseBox)) {}

protected:
    // QDialog answers Escape by rejecting itself, which would hide the dialog without closed()
    // being told. Other keys go on to QDialog, so Enter still presses the default button.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) return;
        QDialog::keyPressEvent(event);
    }
    // The base class decides first whether the close is accepted; a refused close leaves the
    // dialog open and must not be reported as closed.
    void closeEvent(QCloseEvent* event) override {
        QDialog::closeEvent(event);
        if (event->isAccepted()) onCloseBox_();
    }

private:
    std::function<void()> onCloseBox_;
};

// The size is set in pixels, not points, so the text keeps its proportion to the table's pixel
// geometry whatever the screen's resolution setting.
QFont fontFromSpec(const FontSpec& entry) {
    QFont font(qt(entry.family));
    font.setPixelSize(entry.pixelHeight);
    font.setBold(entry.bold);
    font.setItalic(entry.italic);
    return font;
}

QtDialogForm::QtDialogForm(const DialogLayout& layout, DialogEvents* events, QWidget* owner, Guard guard,
                           std::function<void()> onClose)
    : layout_(layout), events_(events), guard_(std::move(guard)), onClose_(std::move(onClose)) {
    dialog_ = std::make_unique<LayoutDialog>(owner, [this] { closed(); });
    dialog_->setObjectName(qt(layout.name));
    dialog_->setWindowTitle(qt(layout.caption));
    dialog_->setFont(fontFromSpec(layout.font));
    dialog_->setFixedSize(layout.clientWidth, layout.clientHeight);
    // A fixed dialog frame: a close box, nothing to resize, minimise or maximise.
    dialog_->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                            Qt::MSWindowsFixedSizeDialogHint);
    for (const ControlSpec& entry : layout.controls) createControl(entry);

    // A second pass, because a tab order can only link widgets that exist. Each stop is chained to
    // the one before it: for stops A, B, C the calls are (A, B) and (B, C). Labels, frames and
    // panels take no focus and are skipped.
    QWidget* previous = nullptr;
    for (const ControlSpec& entry : layout.controls) {
        const Control& made = controls_.at(std::string(entry.name));
        QList<QWidget*> stops;
        // A radio group puts its buttons in the chain, not its frame, which takes no focus itself.
        if (made.choices != nullptr) {
            for (QAbstractButton* button : made.choices->buttons()) stops.push_back(button);
        } else if (made.widget->focusPolicy() != Qt::NoFocus) {
            stops.push_back(made.widget);
        }
        for (QWidget* stop : stops) {
            if (previous != nullptr) QWidget::setTabOrder(previous, stop);
            previous = stop;
        }
    }

    // A layout must give both coordinates to be placed by them; with one or none the dialog is
    // centred on the primary screen. On a 1920 by 1080 screen at (0, 0), a 400 by 300 dialog goes
    // to (760, 390). Adding the area's own corner keeps this right for a screen that does not
    // start at (0, 0).
    if (layout.left && layout.top) {
        dialog_->move(*layout.left, *layout.top);
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        dialog_->move(area.left() + (area.width() - layout.clientWidth) / 2,
                      area.top() + (area.height() - layout.clientHeight) / 2);
    }
}

// Defined here because deleting dialog_ needs the full LayoutDialog, which the header only
// declares.
QtDialogForm::~QtDialogForm() = default;

QDialog& QtDialogForm::widget() { return *dialog_; }

QWidget* QtDialogForm::control(std::string_view name) const {
    const auto found = controls_.find(name);
    return found == controls_.end() ? nullptr : found->second.widget;
}

void QtDialogForm::createControl(const ControlSpec& entry) {
    QWidget* parent = dialog_.get();
    // A parent must stand before its children in the table: at() throws for a name that has not
    // been made yet.
    if (!entry.parent.empty()) parent = controls_.at(std::string(entry.parent)).widget;
    Control made{&entry, nullptr, nullptr};
    const QString caption = qt(entry.caption);
    switch (entry.kind) {
    case ControlKind::GroupBox:
        made.widget = new QGroupBox(caption, parent);
        made.widget->setStyleSheet(kGroupStyle);
        break;
    case ControlKind::Label: {
        auto* label = new QLabel(caption, parent);
        label->setAlignment((entry.align == TextAlign::Center ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
        made.widget = label;
        break;
    }
    case ControlKind::ScrollBar: {
        auto* bar = new QScrollBar(Qt::Horizontal, parent);
        bar->setRange(entry.minimum, entry.maximum);
        bar->setSingleStep(1);
        bar->setPageStep(1);
        bar->setValue(entry.position);
        bar->setFocusPolicy(Qt::StrongFocus);
        made.widget = bar;
        break;
    }
    case ControlKind::CheckBox:
        made.widget = new QCheckBox(caption, parent);
        made.widget->setStyleSheet(kCheckBoxStyle);
        made.widget->setFocusPolicy(Qt::StrongFocus);
        break;
    case ControlKind::Button: {
        auto* button = new QPushButton(caption, parent);
        button->setDefault(entry.isDefault);
        // Qt makes push buttons in a dialog auto-default unless told otherwise, so a focused one
        // would take over Enter. Only the table's default button keeps that here.
        button->setAutoDefault(entry.isDefault);
        button->setFocusPolicy(Qt::StrongFocus);
        const std::string name(entry.name);
        const bool closes = entry.closesDialog;
        QObject::connect(button, &QPushButton::clicked, dialog_.get(), [this, name, closes] {
            // The handler runs under guard_ while the dialog is still open, and closing comes
            // after it. With no events object, closing is all a button can do.
            if (events_ != nullptr) guard_([&] { events_->ButtonClick(name); });
            if (closes) close();
        });
        made.widget = button;
        break;
    }
    case ControlKind::RadioGroup: {
        auto* group = new QGroupBox(caption, parent);
        group->setStyleSheet(kGroupStyle);
        made.choices = new QButtonGroup(group);
        const std::vector<Rect> cells = radioChoiceCells(entry);
        // Each button's id is its index in the items, which is what lets radioIndex return
        // checkedId() directly and setRadioIndex find a button by number. There must be an item
        // for every cell. The cells are placed relative to the group, the buttons' parent.
        for (std::size_t i = 0; i < cells.size(); ++i) {
            auto* choice = new QRadioButton(qt(entry.items[i]), group);
            choice->setFocusPolicy(Qt::StrongFocus);
            choice->setFont(fontFromSpec(entry.font ? *entry.font : layout_.font));
            choice->setGeometry(cells[i].left, cells[i].top, cells[i].width(), cells[i].height());
            made.choices->addButton(choice, static_cast<int>(i));
        }
        made.widget = group;
        break;
    }
    case ControlKind::Edit:
        made.widget = new QLineEdit(parent);
        made.widget->setFocusPolicy(Qt::StrongFocus);
        break;
    case ControlKind::Panel: {
        auto* panel = new QFrame(parent);
        panel->setFrameStyle(QFrame::Panel | (entry.loweredBevel ? QFrame::Sunken : QFrame::Raised));
        made.widget = panel;
        break;
    }
    }
    made.widget->setObjectName(qt(entry.name));
    // Places are relative to the parent widget: a control at left 10 in a group at left 100 shows
    // at 110 in the dialog.
    made.widget->setGeometry(entry.left, entry.top, entry.width, entry.height);
    // Set on every control: a styled group does not hand its parent's font down.
    made.widget->setFont(fontFromSpec(entry.font ? *entry.font : layout_.font));
    controls_.emplace(std::string(entry.name), made);
    // Must follow the emplace, since setRadioIndex looks the group up in controls_.
    if (entry.kind == ControlKind::RadioGroup) setRadioIndex(entry.name, entry.position);
}

// The name must be in the layout with exactly this kind. The callers cast the widget to its Qt
// class on the strength of that.
const QtDialogForm::Control& QtDialogForm::find(std::string_view name, ControlKind kind) const {
    const auto found = controls_.find(name);
    assert(found != controls_.end() && found->second.entry->kind == kind && "no such control in the layout");
    (void)kind;
    return found->second;
}

void QtDialogForm::makeModalTo(std::uint64_t window, const Rect& area) {
    dialog_->winId(); // the dialog's own window, to name its transient parent on
    // The wrapper only represents the other program's window; foreignOwner_ keeps it alive for as
    // long as the dialog names it as its transient parent.
    foreignOwner_.reset(QWindow::fromWinId(static_cast<WId>(window)));
    if (foreignOwner_ && dialog_->windowHandle()) dialog_->windowHandle()->setTransientParent(foreignOwner_.get());
    // Call this before show(): Qt ignores a change of modality on a visible window. It also makes
    // isModal() true, so close() then goes through done().
    dialog_->setWindowModality(Qt::WindowModal);
    // Replaces the place the constructor chose. Over an area from 100 to 900, a dialog 400 wide
    // gets left 100 + (800 - 400) / 2 = 300.
    dialog_->move(area.left + (area.width() - layout_.clientWidth) / 2,
                  area.top + (area.height() - layout_.clientHeight) / 2);
}

void QtDialogForm::show() { dialog_->show(); }

void QtDialogForm::exec() { dialog_->exec(); }

std::int32_t QtDialogForm::scrollPosition(std::string_view control) const {
    return static_cast<QScrollBar*>(find(control, ControlKind::ScrollBar).widget)->value();
}

void QtDialogForm::setScrollPosition(std::string_view control, std::int32_t position) {
    const Control& made = find(control, ControlKind::ScrollBar);
    static_cast<QScrollBar*>(made.widget)->setValue(clampScrollPosition(*made.entry, position));
}

bool QtDialogForm::checked(std::string_view control) const {
    return static_cast<QCheckBox*>(find(control, ControlKind::CheckBox).widget)->isChecked();
}

void QtDialogForm::setChecked(std::string_view control, bool value) {
    static_cast<QCheckBox*>(find(control, ControlKind::CheckBox).widget)->setChecked(value);
}

// Gives -1 when no button is checked.
std::int32_t QtDialogForm::radioIndex(std::string_view control) const {
    return find(control, ControlKind::RadioGroup).choices->checkedId();
}

// A negative result from clampRadioIndex means no choice at all, and every button is cleared.
void QtDialogForm::setRadioIndex(std::string_view control, std::int32_t index) {
    const Control& made = find(control, ControlKind::RadioGroup);
    const std::int32_t chosen = clampRadioIndex(*made.entry, index);
    if (chosen < 0) {
        // An exclusive group never lets the last checked button go.
        made.choices->setExclusive(false);
        for (QAbstractButton* button : made.choices->buttons()) button->setChecked(false);
        made.choices->setExclusive(true);
    } else {
        made.choices->button(chosen)->setChecked(true);
    }
}

std::string QtDialogForm::text(std::string_view control) const {
    return static_cast<QLineEdit*>(find(control, ControlKind::Edit).widget)->text().toStdString();
}

// The field holds the pathForDisplay form, so text() reads back that form and not necessarily the
// string passed in.
void QtDialogForm::setText(std::string_view control, const std::string& text) {
    static_cast<QLineEdit*>(find(control, ControlKind::Edit).widget)->setText(QString::fromStdString(pathForDisplay(text)));
}

void QtDialogForm::setPlaceholder(std::string_view control, const std::string& text) {
    static_cast<QLineEdit*>(find(control, ControlKind::Edit).widget)->setPlaceholderText(QString::fromStdString(text));
}

// exec() makes the dialog modal while it runs, and only done() ends its loop with a result; a
// dialog opened by show() alone just needs hiding. closed() is then called directly instead of
// waiting for a close event.
void QtDialogForm::close() {
    if (closed_) return;
    if (dialog_->isModal()) {
        dialog_->done(QDialog::Accepted); // ends exec()
    } else {
        dialog_->hide();
    }
    closed();
}

void QtDialogForm::closed() {
    if (closed_) return;
    // Set before the callback, so a close() made from within onClose_ returns at once and the
    // callback cannot run twice.
    closed_ = true;
    if (onClose_) onClose_();
}

} // namespace morravix::qt
