#pragma once
// The detail group that both card-type windows show: name, points ratio,
// the two hidden rights and the points range of the automatic upgrade.
#include "members/cardtypes.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QToolButton;
class QWidget;
class FormKeys;

struct CardTypeFields {
    QGroupBox *group = nullptr;
    QLineEdit *Edit1 = nullptr;  // name
    QLineEdit *Edit3 = nullptr;  // ratio
    QGroupBox *GroupBox1 = nullptr;
    QLineEdit *Edit2 = nullptr;  // lower bound
    QLineEdit *Edit4 = nullptr;  // upper bound
    QCheckBox *CheckBox1 = nullptr;
    QCheckBox *CheckBox2 = nullptr;
    QToolButton *SpeedButton1 = nullptr;  // list window only

    // Builds the group into window; the edit window's labels differ a little.
    void build(QWidget *window, bool editWindow);
    // Enter order name → ratio → lower → (upper →) save; from the ratio to
    // save when the bounds cannot take the focus.
    void linkKeys(FormKeys *keys, QWidget *save, bool upperToSave);
    // Enables the bounds only while the upgrade is on; false on a database error.
    bool applyUpgradingSwitch(QWidget *window);

    CardTypes::Input input() const;
    // Writes the normalised texts back into the fields.
    void writeBack(const CardTypes::Input &in);
    // Shows a refusal and moves the focus as it says.
    void refuse(QWidget *window, const CardTypes::Checked &c);
    // Checks in, writes the normalised texts back and adds it as a new type
    // (or changes the type it names); every refusal and error is shown. True
    // after the commit and the success box.
    bool checkAndSave(QWidget *window, CardTypes::Input in, bool adding);
};
