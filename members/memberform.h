#pragma once
// What the add and change member windows share: the member's fields, the
// birthday group, the photo, the address and remark lists, and the duplicate
// prompts.
#include "members/memberrules.h"
#include "platform/formwidgets.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <functional>

class QAbstractButton;
class QButtonGroup;
class QGridLayout;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class FormKeys;

// A group of radio buttons chosen by index; clicked() only on the user's choice.
class RadioGroupBox : public QGroupBox
{
    Q_OBJECT
public:
    RadioGroupBox(const QString &name, const QString &caption, const QStringList &items, QWidget *parent);
    int itemIndex() const;
    void setItemIndex(int i);
    QAbstractButton *item(int i) const;
signals:
    void clicked(int index);

private:
    QButtonGroup *m_buttons;
};

class MemberForm : public QDialog
{
    Q_OBJECT
public:
    QLineEdit *cardNumberEdit = nullptr;
    QComboBox *cardTypeBox = nullptr;
    QLineEdit *nameEdit = nullptr;
    RadioGroupBox *sexChoice = nullptr;
    QLineEdit *phoneEdit = nullptr;
    QLineEdit *mobileEdit = nullptr;
    QLineEdit *qqEdit = nullptr;
    QLineEdit *weChatEdit = nullptr;
    QLineEdit *idNumberEdit = nullptr;
    DropDownCombo *addressBox = nullptr;
    RadioGroupBox *birthdayTypeChoice = nullptr;
    QDateEdit *birthdayDate = nullptr;
    QDateEdit *issueDate = nullptr;
    DropDownCombo *remarkBox = nullptr;
    QPushButton *saveButton = nullptr;
    QPushButton *exitButton = nullptr;
    QPushButton *takePhotoButton = nullptr;
    QPushButton *choosePictureButton = nullptr;
    QLabel *photo = nullptr;

    // The file chosen for the photo (empty: cancelled). Tests replace it.
    std::function<QString()> choosePictureFile;

    void closeWindow();
    void takePhoto();
    // The card number a photo is stored under, or empty after a refusal box.
    QString cardForPhoto();
    void choosePicture();

protected:
    MemberForm(const QString &name, const QString &caption, bool adding, QWidget *parent);

    // The group of fields; the add window puts its points into `pointsRow`.
    QGridLayout *fieldGrid = nullptr;
    int nextRow = 0;
    int pointsRow = -1;
    FormKeys *keys = nullptr;

    // Refills the card-type list with every type, sorted.
    void fillCardTypes();
    // Shows the card's photo file, or hides the picture.
    void showPhoto(const QString &card);
    void hidePhoto();
    // The birthday picker follows the birthday type.
    void enableBirthday(bool on);
    // Trims the fields a save trims and writes them back.
    void trimBack(const QList<QLineEdit *> &edits, const QList<QComboBox *> &combos);
    // The member as the fields now stand (points are the add window's).
    MemberRules::Member member() const;
    // When the prompts are on, asks about each shared detail; false (focus on
    // the field) when the operator cancels. Check errors are shown; false then.
    bool duplicatePromptsPass(const std::optional<QString> (&loaded)[6]);
    // Shows the database's error text.
    void showError(const QString &text);
    // The card number is not usable as a photo name.
    bool refuseUnsafePhotoName(const QString &card);

private:
    bool m_adding;
};
