#include "points/giftpickerwindow.h"

#include "data/shopdatabase.h"
#include "platform/formwidgets.h"
#include "platform/msgbox.h"
#include "platform/resultgrid.h"
#include "platform/textutil.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

GiftPickerWindow *xuanzelipin = nullptr;

namespace {
SharedQuery *gifts() { return shopDb->giftPickList(); }

const QString GiftOrder = QStringLiteral(" order by 礼品名称 collate PINYIN, 单位 collate PINYIN");
}  // namespace

GiftPickerWindow::GiftPickerWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("xuanzelipin"));
    setWindowTitle(QStringLiteral("选择礼品"));
    resize(520, 420);

    auto *search = new QGroupBox(QStringLiteral("输入部分礼品名称、包装单位快速查找礼品"), this);
    Edit3 = Form::edit(search, QStringLiteral("Edit3"));
    auto *sl = new QHBoxLayout(search);
    sl->addWidget(Edit3);
    BitBtn2 = Form::button(this, QStringLiteral("BitBtn2"), QStringLiteral("显示全部库存礼品"));

    auto *list = new QGroupBox(QStringLiteral("请用鼠标双击选中的礼品"), this);
    DBGridEh2 = new ResultGrid(list);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setToolTip(QStringLiteral("请用鼠标双击选中的礼品！"));
    using K = GridColumn::Kind;
    using F = GridColumn::Footer;
    DBGridEh2->setColumns({{QStringLiteral("礼品名称"), QStringLiteral("礼品名称"), F::None, {}, K::Text, {}},
                           {QStringLiteral("单位"), QStringLiteral("包装单位"), F::None, {}, K::Text, {}},
                           {QStringLiteral("数量"), QStringLiteral("库存数量"), F::None, {}, K::Number, {}},
                           {QStringLiteral("需要积分"), QStringLiteral("兑换需要积分"), F::None, {}, K::Number, {}}});
    if (shopDb) {
        SharedQuery *q = gifts();
        DBGridEh2->setSourceModel(q);
        connect(DBGridEh2, &ResultGrid::currentSourceRowChanged, q, &SharedQuery::setCurrentRow);
        connect(q, &SharedQuery::currentRowChanged, DBGridEh2, &ResultGrid::setCurrentSourceRow);
    }
    auto *ll = new QVBoxLayout(list);
    ll->addWidget(DBGridEh2);

    auto *top = new QHBoxLayout;
    top->addWidget(search, 1);
    top->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(list, 1);

    connect(Edit3, &QLineEdit::textChanged, this, &GiftPickerWindow::Edit3Change);
    connect(Edit3, &QLineEdit::returnPressed, DBGridEh2->view(), qOverload<>(&QWidget::setFocus));
    connect(BitBtn2, &QPushButton::clicked, this, &GiftPickerWindow::BitBtn2Click);
    connect(DBGridEh2, &ResultGrid::rowDoubleClicked, this, &GiftPickerWindow::DBGridEh2DblClick);
    DBGridEh2->view()->installEventFilter(this);
}

GiftPickerWindow::~GiftPickerWindow()
{
    if (xuanzelipin == this)
        xuanzelipin = nullptr;
}

void GiftPickerWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void GiftPickerWindow::FormShow()
{
    GiftChosen = QStringLiteral("否");
    if (Edit3->text().isEmpty())
        Edit3Change();  // an empty box lists every gift
    else
        Edit3->clear();
    Edit3->setFocus();
}

void GiftPickerWindow::Edit3Change()
{
    const QString pattern = Text::likeContains(Text::trim(Edit3->text()));
    try {
        SharedQuery *q = gifts();
        q->close();
        q->open(QStringLiteral("select * from 礼品 where 礼品名称 like ? escape '\\' or 单位 like ? escape '\\'") +
                    GiftOrder,
                {pattern, pattern});
    } catch (const DbError &e) {
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
    }
}

void GiftPickerWindow::BitBtn2Click()
{
    try {
        SharedQuery *q = gifts();
        q->close();
        q->open(QStringLiteral("select * from 礼品") + GiftOrder);
    } catch (const DbError &e) {
        Msg::box(this, QStringLiteral("错误"), e.text, Msg::Icon::Error);
    }
    DBGridEh2->view()->setFocus();
}

void GiftPickerWindow::DBGridEh2DblClick()
{
    SharedQuery *q = gifts();
    const int row = DBGridEh2->currentSourceRow();
    if (row < 0)
        return;  // an empty list has nothing to choose
    q->setCurrentRow(row);
    GiftChosen = QStringLiteral("是");
    ChosenName = q->text(QStringLiteral("礼品名称"));
    ChosenUnit = q->text(QStringLiteral("单位"));
    ChosenStock = Text::number(q->field(QStringLiteral("数量")).toDouble());
    ChosenPoints = Text::number(q->field(QStringLiteral("需要积分")).toDouble());
    accept();
}

bool GiftPickerWindow::eventFilter(QObject *o, QEvent *e)
{
    if (o == DBGridEh2->view() && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            DBGridEh2DblClick();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}
