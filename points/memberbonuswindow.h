/*
 * Declares the member bonus dialog. Its widgets are public members, so other code can reach each
 * field directly: the card, name, phone and current points, the bonus to add, a note, and a search
 * group holding a member grid and its close button. Only clearMember is private.
 */
#pragma once
// Bonus points to one member, with a ledger row that the points history can undo.
#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class ResultGrid;

class MemberBonusWindow : public QDialog
{
    Q_OBJECT
public:
    explicit MemberBonusWindow(QWidget *parent = nullptr);

    void clearForm();
    void loadMember();
    void openSearch();
    void searchMembers();
    void pickMember();
    void save();

    QLineEdit *cardEdit = nullptr;
    QLineEdit *nameEdit = nullptr;
    QLineEdit *phoneEdit = nullptr;
    QLineEdit *currentPointsEdit = nullptr;
    QLineEdit *bonusPointsEdit = nullptr;
    QPlainTextEdit *noteBox = nullptr;
    QPushButton *saveButton = nullptr, *closeSearchButton = nullptr;
    QToolButton *searchButton = nullptr, *exitButton = nullptr;
    QGroupBox *searchGroup = nullptr;
    QLineEdit *searchEdit = nullptr;
    ResultGrid *membersGrid = nullptr;
    QLabel *serialLabel = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void clearMember();
};
