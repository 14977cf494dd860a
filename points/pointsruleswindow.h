#pragma once
// The rules window: whether card types follow the points automatically, and
// how the points of a sale or return are rounded.
#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QPushButton;

class PointsRulesWindow : public QDialog
{
    Q_OBJECT
public:
    explicit PointsRulesWindow(QWidget *parent = nullptr);

    void load();
    void save();
    void closeWindow();

    // Selected item of a group (-1 when none), and selecting one.
    int itemIndex(const QGroupBox *group) const;
    void setItemIndex(QGroupBox *group, int index);

    QGroupBox *upgradeGroup = nullptr;
    QGroupBox *roundingGroup = nullptr;
    QPushButton *saveButton = nullptr;
    QPushButton *exitButton = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    QButtonGroup *itemsOf(const QGroupBox *group) const;

    QButtonGroup *m_upgradeItems = nullptr;
    QButtonGroup *m_roundingItems = nullptr;
};
