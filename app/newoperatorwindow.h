#pragma once
// The window that adds operators, and the fields it shares with the change
// window: code, name, password twice and the permission boxes.
#include "app/operators.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QLineEdit;
class QPushButton;

// Code, name, password twice, the permission boxes with their select-all
// toggle, and the save and exit buttons.
class OperatorEditForm : public QDialog
{
    Q_OBJECT
public:
    void toggleAllRights();
    void closeWindow();

    QLineEdit *codeEdit = nullptr;
    QLineEdit *nameEdit = nullptr;
    QLineEdit *passwordEdit = nullptr;
    QLineEdit *repeatPasswordEdit = nullptr;
    QList<QCheckBox *> rightBoxes;
    QPushButton *selectAllButton = nullptr;
    QPushButton *saveButton = nullptr;
    QPushButton *exitButton = nullptr;

signals:
    // A save went through; the operators list reloads.
    void saved();

protected:
    OperatorEditForm(const QString &name, const QString &caption, QWidget *parent);
    // Trims the four fields, writes the trimmed texts back and returns them
    // with the boxes' flags.
    Operators::Input trimmedInput();
    // The save checks both windows share: a code and two equal passwords.
    bool checkCode();
    bool checkPasswords();
};

class NewOperatorWindow : public OperatorEditForm
{
    Q_OBJECT
public:
    explicit NewOperatorWindow(QWidget *parent = nullptr);

    void resetForm();
    void clearInputs();
    void save();

protected:
    void showEvent(QShowEvent *e) override;
};
