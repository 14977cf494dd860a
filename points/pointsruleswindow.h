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

    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();

    // Selected item of a group (-1 when none), and selecting one.
    int itemIndex(const QGroupBox *group) const;
    void setItemIndex(QGroupBox *group, int index);

    QGroupBox *RadioGroup1 = nullptr;
    QGroupBox *RadioGroup2 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    QButtonGroup *itemsOf(const QGroupBox *group) const;

    QButtonGroup *m_items1 = nullptr;
    QButtonGroup *m_items2 = nullptr;
};
