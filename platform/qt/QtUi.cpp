// Lazy Qt start-up and the error box.
#include "platform/qt/QtUi.h"

#include <QApplication>
#include <QFont>
#include <QMessageBox>

namespace morravix::qt {

namespace {

// Qt keeps references to these for the application's lifetime.
int qtArgumentCount = 1;
char qtProgramName[] = "morravix";
char* qtArguments[] = {qtProgramName, nullptr};

} // namespace

QtUi::QtUi() = default;
QtUi::~QtUi() = default;

void QtUi::start() {
    if (application_) return;
    application_ = std::make_unique<QApplication>(qtArgumentCount, qtArguments);
    // The layouts name Windows fonts; these are their closest installed kin.
    QFont::insertSubstitution(QString::fromUtf8("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
    QFont::insertSubstitution(QStringLiteral("MS Shell Dlg 2"), QStringLiteral("IPAPGothic"));
    // Liberation Serif has Times New Roman's widths, so "Morravix" fits its label.
    QFont::insertSubstitutions(QStringLiteral("Times New Roman"),
                               {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif Condensed")});
}

void QtUi::errorBox(const std::string& caption, const std::string& message, QWidget* parent) {
    start();
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(caption), QString::fromStdString(message),
                    QMessageBox::Ok, parent);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

} // namespace morravix::qt
