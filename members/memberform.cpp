/*
 * Builds the add-or-edit dialog for one member card and reads its boxes back. The constructor lays
 * out a grid of detail boxes, a birthday group and a photo group. It also wires the address and
 * remark lists to refill from stored rows each time they drop down. member() collects the boxes
 * into a MemberRules::Member, while trimBack and duplicatePromptsPass help check the typed values.
 * The two photo buttons first check the card number through cardForPhoto, then take or copy a
 * photo and display it again.
 */
#include "members/memberform.h"

#include "data/shopdatabase.h"
#include "platform/formkeys.h"
#include "members/camerawindow.h"
#include "members/photo.h"
#include "platform/formwidgets.h"
#include "platform/clock.h"
#include "platform/inifile.h"
#include "platform/msgbox.h"
#include "platform/pinyinorder.h"
#include "platform/textutil.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

// Each radio button's id is its position in items, so itemIndex, setItemIndex and item all count
// from 0 in the order given. The clicked signal carries that same position.
RadioGroupBox::RadioGroupBox(const QString &name, const QString &caption, const QStringList &items, QWidget *parent)
    : QGroupBox(caption, parent), m_buttons(new QButtonGroup(this))
{
    setObjectName(name);
    auto *row = new QHBoxLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items.at(i), this);
        m_buttons->addButton(b, i);
        row->addWidget(b);
    }
    connect(m_buttons, &QButtonGroup::idClicked, this, &RadioGroupBox::clicked);
}

// QButtonGroup::checkedId gives −1 while no button is checked.
int RadioGroupBox::itemIndex() const { return m_buttons->checkedId(); }

void RadioGroupBox::setItemIndex(int i)
{
    // An index with no button is ignored, and the current choice stays.
    if (QAbstractButton *b = m_buttons->button(i))
        b->setChecked(true);
}

QAbstractButton *RadioGroupBox::item(int i) const { return m_buttons->button(i); }

namespace {
DropDownCombo *list(const QString &name, QWidget *parent)
{
    auto *c = new DropDownCombo(parent);
    c->setObjectName(name);
    c->setEditable(true);
    // The box is editable with NoInsert, so any text may be typed, but pressing Enter does not add
    // it to the list.
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

QDateEdit *picker(const char *name, QWidget *parent)
{
    auto *d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-M-d"));
    return d;
}

// The distinct stored texts of one column, for the address and remark lists.
void refill(QComboBox *c, const QString &column)
{
    // clear() on an editable combo also empties its edit text, so the typed text is kept here and
    // put back once the list is rebuilt.
    const QString typed = c->currentText();
    c->clear();
    try {
        // The column name is placed into the SQL text, and the callers pass fixed column names.
        // NULL values are skipped, and distinct leaves each stored text only once.
        for (const QSqlRecord &r : shopDb->rows(QStringLiteral("select distinct %1 from 会员卡信息").arg(column)))
            if (!r.value(0).isNull())
                c->addItem(r.value(0).toString());
    } catch (const DbError &) {
        // The list stays empty; typing still works.
    }
    c->setEditText(typed);
}
}  // namespace

MemberForm::MemberForm(const QString &name, const QString &caption, const QString &addressName, bool adding,
                       QWidget *parent)
    : QDialog(parent), m_adding(adding)
{
    setObjectName(name);
    setWindowTitle(caption);
    keys = new FormKeys(this);

    auto *fields = new QWidget(this);
    fieldGrid = new QGridLayout(fields);
    Edit1 = Form::edit(fields, QStringLiteral("Edit1"));
    ComboBox1 = new QComboBox(fields);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    Edit2 = Form::edit(fields, QStringLiteral("Edit2"));
    RadioGroup3 = new RadioGroupBox(QStringLiteral("RadioGroup3"), QStringLiteral("性别"),
                                    {QStringLiteral("男"), QStringLiteral("女")}, fields);
    Edit5 = Form::edit(fields, QStringLiteral("Edit5"));
    Edit6 = Form::edit(fields, QStringLiteral("Edit6"));
    Edit7 = Form::edit(fields, QStringLiteral("Edit7"));
    Edit8 = Form::edit(fields, QStringLiteral("Edit8"));
    Edit3 = Form::edit(fields, QStringLiteral("Edit3"));
    address = list(addressName, fields);
    DateTimePicker2 = picker("DateTimePicker2", fields);
    ComboBox2 = list(QStringLiteral("ComboBox2"), fields);
    // The order of this list is the order of the grid rows. The sex group has no label because its
    // group box shows its own caption.
    const QList<QPair<QString, QWidget *>> rows{
        {QStringLiteral("会员卡号"), Edit1}, {QStringLiteral("会员类型"), ComboBox1}, {QStringLiteral("会员姓名"), Edit2},
        {QString(), RadioGroup3},          {QStringLiteral("固定电话"), Edit5},   {QStringLiteral("手机号码"), Edit6},
        {QStringLiteral("QQ"), Edit7},       {QStringLiteral("微信"), Edit8},       {QStringLiteral("身份证号"), Edit3},
        {QStringLiteral("地址"), address},   {QStringLiteral("起用日期"), DateTimePicker2}, {QStringLiteral("备注"), ComboBox2}};
    // Wide enough for what each box takes: an address of some twenty
    // characters, so an 18-digit ID number with room too; the others as wide.
    for (const auto &[text, w] : rows)
        if (w != RadioGroup3)
            Form::fitText(w, QString(20, QChar(0x6C49)));
    for (const auto &[text, w] : rows) {
        if (!text.isEmpty())
            fieldGrid->addWidget(new QLabel(text, fields), nextRow, 0);
        fieldGrid->addWidget(w, nextRow++, 1);
        // In the add window, the row after the address is left free for the opening points. If the
        // address lands on row n, pointsRow is n + 1 and the issue date goes on row n + 2.
        if (w == address && adding)
            pointsRow = nextRow++;  // the add window's opening points
    }

    auto *birthday = new QGroupBox(QStringLiteral("会员生日管理"), this);
    auto *birthdayLayout = new QVBoxLayout(birthday);
    RadioGroup1 = new RadioGroupBox(QStringLiteral("RadioGroup1"), QString(),
                                    {QStringLiteral("不管理生日"), QStringLiteral("公历生日"), QStringLiteral("农历生日")}, birthday);
    DateTimePicker1 = picker("DateTimePicker1", birthday);
    auto *birthdayRow = new QHBoxLayout;
    birthdayRow->addWidget(new QLabel(QStringLiteral("会员生日"), birthday));
    birthdayRow->addWidget(DateTimePicker1, 1);
    birthdayLayout->addWidget(RadioGroup1);
    birthdayLayout->addLayout(birthdayRow);

    auto *photo = new QGroupBox(QStringLiteral("照片"), this);
    auto *photoLayout = new QVBoxLayout(photo);
    Image1 = new QLabel(photo);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->setFixedSize(160, 200);
    BitBtn3 = Form::button(photo, QStringLiteral("BitBtn3"), QStringLiteral("拍照"));
    BitBtn4 = Form::button(photo, QStringLiteral("BitBtn4"), QStringLiteral("选择图片"));
    photoLayout->addWidget(Image1, 1, Qt::AlignCenter);
    photoLayout->addWidget(BitBtn3);
    photoLayout->addWidget(BitBtn4);
    photo->setMinimumSize(180, 280);

    BitBtn1 = Form::button(this, QStringLiteral("BitBtn1"), QStringLiteral("保存"));
    BitBtn2 = Form::button(this, QStringLiteral("BitBtn2"), QStringLiteral("退出"));

    auto *right = new QVBoxLayout;
    right->addWidget(birthday);
    right->addWidget(photo);
    right->addStretch();
    auto *body = new QHBoxLayout;
    body->addWidget(fields, 1);
    body->addLayout(right);
    auto *buttons = Form::centredRow({BitBtn1, BitBtn2});
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(body);
    outer->addLayout(buttons);

    // The dialog is kept as a callable, which BitBtn4Click checks before calling. An empty result,
    // as on cancel, stops the copy.
    OpenPictureDialog2 = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("JPEG 图片 (*.jpg *.JPG *.jpeg *.JPEG)"));
    };
    // The lists are rebuilt on every drop-down, so they show the stored texts as they are at that
    // moment.
    connect(address, &DropDownCombo::dropDown, this, [this] { refill(address, QStringLiteral("地址")); });
    connect(ComboBox2, &DropDownCombo::dropDown, this, [this] { refill(ComboBox2, QStringLiteral("备注")); });
    connect(BitBtn2, &QPushButton::clicked, this, &MemberForm::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &MemberForm::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &MemberForm::BitBtn4Click);
}

void MemberForm::fillCardTypes()
{
    QStringList types;
    try {
        // A database error is shown, and any types read before it still fill the box, ordered by
        // pinyin.
        for (const QSqlRecord &r : shopDb->rows(QStringLiteral("select 卡类别 from 卡类别")))
            types << r.value(0).toString();
    } catch (const DbError &e) {
        showError(e.text);
    }
    std::sort(types.begin(), types.end(), [](const QString &a, const QString &b) { return PinyinOrder::compare(a, b) < 0; });
    ComboBox1->clear();
    ComboBox1->addItems(types);
}

void MemberForm::hidePhoto()
{
    Image1->clear();
    Image1->hide();
}

void MemberForm::showPhoto(const QString &card)
{
    // Hiding first means that a card with no photo file, or a file that fails to load, leaves the
    // label hidden and empty. Otherwise the earlier picture would still show.
    hidePhoto();
    const QString file = MemberPhoto::find(card);
    QPixmap picture;
    if (file.isEmpty() || !picture.load(file))
        return;
    Image1->setPixmap(picture);
    Image1->show();
}

void MemberForm::enableBirthday(bool on) { DateTimePicker1->setEnabled(on); }

// Writes the trimmed text back into each box, so later reads such as member() see it already
// trimmed.
void MemberForm::trimBack(const QList<QLineEdit *> &edits, const QList<QComboBox *> &combos)
{
    for (QLineEdit *e : edits)
        e->setText(Text::trim(e->text()));
    for (QComboBox *c : combos)
        c->setEditText(Text::trim(c->currentText()));
}

MemberRules::Member MemberForm::member() const
{
    MemberRules::Member m;
    m.card = Edit1->text();
    m.cardType = ComboBox1->currentText();
    m.name = Edit2->text();
    // Only index 1 gives 女; index 0 and −1 (nothing ticked) both give 男.
    m.sex = RadioGroup3->itemIndex() == 1 ? QStringLiteral("女") : QStringLiteral("男");
    m.phone = Edit5->text();
    m.mobile = Edit6->text();
    m.qq = Edit7->text();
    m.weChat = Edit8->text();
    m.idNumber = Edit3->text();
    m.address = address->currentText();
    m.birthdayType = MemberRules::birthdayType(RadioGroup1->itemIndex());
    m.birthday = DateTimePicker1->date();
    m.issueDate = DateTimePicker2->date();
    m.remark = ComboBox2->currentText();
    return m;
}

bool MemberForm::duplicatePromptsPass(const std::optional<QString> (&loaded)[6])
{
    // The prompts run only when the 重复提示 setting reads 是; the default 否 lets every value pass.
    if (Settings::read(QStringLiteral("重复提示"), QStringLiteral("否")) != QStringLiteral("是"))
        return true;
    // fieldOf must follow the order of MemberRules::Details and of loaded, because entry i of all
    // three is used together.
    QLineEdit *const fieldOf[6] = {Edit2, Edit3, Edit5, Edit6, Edit7, Edit8};
    for (int i = 0; i < 6; ++i) {
        const MemberRules::Detail d = MemberRules::Details[i];
        std::optional<MemberRules::Holder> holder;
        try {
            holder = MemberRules::sharedBy(d, fieldOf[i]->text(), loaded[i]);
        } catch (const DbError &e) {
            showError(e.text);
            return false;
        }
        // When sharedBy returns no holder, this box passes without a prompt.
        if (!holder)
            continue;
        // Declining returns false and puts the focus in the box concerned. The question is worded
        // for editing when this is not the add window.
        if (!Msg::confirm(this, QStringLiteral("提示"), MemberRules::duplicateQuestion(d, !m_adding, *holder))) {
            fieldOf[i]->setFocus();
            return false;
        }
    }
    return true;
}

void MemberForm::showError(const QString &text) { Msg::box(this, QStringLiteral("错误"), text, Msg::Icon::Error); }

// Shows MemberPhoto's text and returns true when the card number gets a problem report; an empty
// report lets the number through.
bool MemberForm::refuseUnsafePhotoName(const QString &card)
{
    const QString problem = MemberPhoto::cardNumberProblem(card);
    if (problem.isEmpty())
        return false;
    Msg::box(this, QStringLiteral("提示"), problem, Msg::Icon::Error);
    return true;
}

void MemberForm::BitBtn2Click() { reject(); }

// An empty return means refusal, both for an empty card box and for a number that
// refuseUnsafePhotoName turns down. The focus goes back to the card box only in the add window.
QString MemberForm::cardForPhoto()
{
    const QString card = Text::trim(Edit1->text());
    if (card.isEmpty()) {
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("请输入卡号！"), Msg::Icon::Error);
        if (m_adding)
            Edit1->setFocus();
        return QString();
    }
    return refuseUnsafePhotoName(card) ? QString() : card;
}

void MemberForm::BitBtn3Click()
{
    const QString card = cardForPhoto();
    if (card.isEmpty())
        return;
    Camera::takePhoto(card);
    // showPhoto looks the file up again through MemberPhoto::find, so the label shows whatever
    // file is found for the card at this point.
    showPhoto(card);
}

void MemberForm::BitBtn4Click()
{
    const QString card = cardForPhoto();
    if (card.isEmpty())
        return;
    const QString chosen = OpenPictureDialog2 ? OpenPictureDialog2() : QString();
    if (chosen.isEmpty())
        return;
    QString error;
    // On failure, store fills error, which is shown before the photo is displayed again.
    if (!MemberPhoto::store(card, chosen, &error))
        Msg::box(this, QStringLiteral("错误"), error, Msg::Icon::Error);
    showPhoto(card);  // after a failed copy the earlier photo, if any
}
