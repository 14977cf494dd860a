#pragma once
// The member file: the list of members with a quick search and the buttons
// that add, change, delete, import and export members.
#include "platform/resultgrid.h"

#include <QStringList>
#include <QWidget>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class QToolButton;
class SharedQuery;

namespace MemberList {
// The entries of the quick-search field list, in their order.
const QStringList &searchFields();
// The column a field-list text stands for: an entry of the list (会员类型
// is 卡类别) or any column of 会员卡信息 typed by its name, letter case
// ignored, as the table spells it; no value for a text that names no column.
std::optional<QString> searchColumn(const QString &listText);
// The sixteen columns of the member grid with their titles and footers
// (member count, points sum), shared with the member statistics window.
QList<GridColumn> gridColumns();
// Shows the shared member list memberList in a grid with those columns, the
// grid's selection and the list's current row kept in step.
void showInGrid(ResultGrid *grid);
// Every member, ordered by issue date and card number. Throws DbError.
void showAll(SharedQuery *q);
// The members whose column equals (card number) or contains the text.
// Throws DbError.
void search(SharedQuery *q, const QString &column, const QString &text);
// Removes the member and its gift, ledger and consumption rows in one
// transaction; false with the database's error text when nothing was removed.
bool deleteMember(const QString &cardNumber, QString *error = nullptr);
}  // namespace MemberList

class MemberListWindow : public QWidget
{
    Q_OBJECT
public:
    explicit MemberListWindow(QWidget *parent = nullptr);
    ~MemberListWindow() override;

    void FormShow();
    void Edit7Change();
    void ComboBox3Select(int index);
    void BitBtn7Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn5Click();
    void BitBtn6Click();
    void BitBtn4Click();
    void N1Click();  // message to the current member
    void N2Click();  // message to chosen members

    QComboBox *ComboBox3 = nullptr;
    QLabel *Label10 = nullptr;
    QLineEdit *Edit7 = nullptr;
    // Runs the quick search once the typing pauses, not for every key.
    QTimer *searchPause = nullptr;
    QPushButton *BitBtn7 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;
    QPushButton *BitBtn3 = nullptr;
    QPushButton *BitBtn6 = nullptr;
    QPushButton *BitBtn5 = nullptr;
    QPushButton *BitBtn4 = nullptr;
    QToolButton *RzMenuButton1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *N1 = nullptr;
    QAction *N2 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *N4 = nullptr;
    QAction *N5 = nullptr;
    QAction *N6 = nullptr;
    QAction *MenuItem1 = nullptr;
    QAction *MenuItem2 = nullptr;
    ResultGrid *DBGridEh1 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void showError(const QString &text);
    bool m_shown = false;
    QString m_refusedField;  // a field text already refused: said once, not per key
};
