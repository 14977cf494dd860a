#pragma once
// Small builders for the controls every window makes: each gets the name
// that tests find it by as objectName, and buttons never become the dialog's default (Enter
// moves between fields instead of pressing a button).
#include <QComboBox>
#include <QString>
#include <initializer_list>

class QFileDialog;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

// A list whose entries are refilled each time it drops down, by the mouse or
// from the keyboard (Alt+Down, F4).
class DropDownCombo : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;
signals:
    void dropDown();
};

namespace Form {
QLineEdit *edit(QWidget *parent, const QString &name, bool readOnly = false);
// Gives a box a text; a box already showing it is left alone, so it is not
// laid out and repainted again (a look-up fills twenty boxes, many unchanged).
void showText(QLineEdit *box, const QString &text);
QPushButton *button(QWidget *parent, const QString &name, const QString &text);
// Makes an input at least wide enough to show sample whole (an 18-digit ID
// number, an address of so many characters).
void fitText(QWidget *input, const QString &sample);
// A file dialog large enough that its name, size, type and date columns show
// whole, within the screen.
void sizeFileDialog(QFileDialog *dialog);
// A row with the widgets centred.
QHBoxLayout *centredRow(std::initializer_list<QWidget *> widgets);
}  // namespace Form
