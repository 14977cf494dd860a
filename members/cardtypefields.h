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
    QLineEdit *nameEdit = nullptr;
    QLineEdit *ratioEdit = nullptr;
    QGroupBox *boundsGroup = nullptr;
    QLineEdit *lowerEdit = nullptr;
    QLineEdit *upperEdit = nullptr;
    QCheckBox *allowGiftBox = nullptr;
    QCheckBox *allowCashBox = nullptr;
    QToolButton *upgradeButton = nullptr;  // list window only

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
