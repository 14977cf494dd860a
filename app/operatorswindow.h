#pragma once
// The operators window: lists the operators (not the administrator) with the
// chosen one's permissions, and adds, changes or deletes operators.
#include <QDialog>
#include <QList>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class ResultGrid;
class NewOperatorWindow;
class EditOperatorWindow;

class OperatorsWindow : public QDialog
{
    Q_OBJECT
public:
    OperatorsWindow(NewOperatorWindow *addWindow, EditOperatorWindow *changeWindow,
                   QWidget *parent = nullptr);

    void resetForm();
    void loadOperators();
    void showOperatorRights();
    void showClickedOperator();
    void addOperator();
    void editOperator();
    void deleteOperator();
    void closeWindow();
    void explainForgottenPassword();

    ResultGrid *operatorsGrid = nullptr;
    QList<QCheckBox *> rightBoxes;
    QPushButton *addButton = nullptr;
    QPushButton *editButton = nullptr;
    QPushButton *deleteButton = nullptr;
    QPushButton *exitButton = nullptr;
    QLabel *forgottenPasswordLink = nullptr;
    QMenu *gridMenu = nullptr;
    QAction *editAction = nullptr;
    QAction *deleteAction = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    // The trimmed code of the list's current row, empty when the list is empty.
    QString currentCode() const;

    NewOperatorWindow *m_add;
    EditOperatorWindow *m_change;
};
