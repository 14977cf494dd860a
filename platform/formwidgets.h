#pragma once
// Small builders for the controls every window makes: each gets its design
// name as objectName, and buttons never become the dialog's default (Enter
// moves between fields instead of pressing a button).
#include <QString>
#include <initializer_list>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace Form {
QLineEdit *edit(QWidget *parent, const QString &name, bool readOnly = false);
QPushButton *button(QWidget *parent, const QString &name, const QString &text);
// A row with the widgets centred.
QHBoxLayout *centredRow(std::initializer_list<QWidget *> widgets);
}  // namespace Form
