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

int RadioGroupBox::itemIndex() const { return m_buttons->checkedId(); }

void RadioGroupBox::setItemIndex(int i)
{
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
    const QString typed = c->currentText();
    c->clear();
    try {
        for (const QSqlRecord &r : shopDb->rows(QStringLiteral("select distinct %1 from 会员卡信息").arg(column)))
            if (!r.value(0).isNull())
                c->addItem(r.value(0).toString());
    } catch (const DbError &) {
        // The list stays empty; typing still works.
    }
    c->setEditText(typed);
}
}  // namespace

MemberForm::MemberForm(const QString &name, const QString &caption, bool adding, QWidget *parent)
    : QDialog(parent), m_adding(adding)
{
    setObjectName(name);
    setWindowTitle(caption);
    keys = new FormKeys(this);

    auto *fields = new QWidget(this);
    fieldGrid = new QGridLayout(fields);
    cardNumberEdit = Form::edit(fields, QStringLiteral("cardNumberEdit"));
    cardTypeBox = new QComboBox(fields);
    cardTypeBox->setObjectName(QStringLiteral("cardTypeBox"));
    cardTypeBox->setEditable(true);
    cardTypeBox->setInsertPolicy(QComboBox::NoInsert);
    nameEdit = Form::edit(fields, QStringLiteral("nameEdit"));
    sexChoice = new RadioGroupBox(QStringLiteral("sexChoice"), QStringLiteral("性别"),
                                  {QStringLiteral("男"), QStringLiteral("女")}, fields);
    phoneEdit = Form::edit(fields, QStringLiteral("phoneEdit"));
    mobileEdit = Form::edit(fields, QStringLiteral("mobileEdit"));
    qqEdit = Form::edit(fields, QStringLiteral("qqEdit"));
    weChatEdit = Form::edit(fields, QStringLiteral("weChatEdit"));
    idNumberEdit = Form::edit(fields, QStringLiteral("idNumberEdit"));
    addressBox = list(QStringLiteral("addressBox"), fields);
    issueDate = picker("issueDate", fields);
    remarkBox = list(QStringLiteral("remarkBox"), fields);
    const QList<QPair<QString, QWidget *>> rows{
        {QStringLiteral("会员卡号"), cardNumberEdit}, {QStringLiteral("会员类型"), cardTypeBox},
        {QStringLiteral("会员姓名"), nameEdit},       {QString(), sexChoice},
        {QStringLiteral("固定电话"), phoneEdit},      {QStringLiteral("手机号码"), mobileEdit},
        {QStringLiteral("QQ"), qqEdit},               {QStringLiteral("微信"), weChatEdit},
        {QStringLiteral("身份证号"), idNumberEdit},   {QStringLiteral("地址"), addressBox},
        {QStringLiteral("起用日期"), issueDate},      {QStringLiteral("备注"), remarkBox}};
    // Wide enough for what each box takes: an address of some twenty
    // characters, so an 18-digit ID number with room too; the others as wide.
    for (const auto &[text, w] : rows)
        if (w != sexChoice)
            Form::fitText(w, QString(20, QChar(0x6C49)));
    for (const auto &[text, w] : rows) {
        if (!text.isEmpty())
            fieldGrid->addWidget(new QLabel(text, fields), nextRow, 0);
        fieldGrid->addWidget(w, nextRow++, 1);
        if (w == addressBox && adding)
            pointsRow = nextRow++;  // the add window's opening points
    }

    auto *birthday = new QGroupBox(QStringLiteral("会员生日管理"), this);
    auto *birthdayLayout = new QVBoxLayout(birthday);
    birthdayTypeChoice = new RadioGroupBox(QStringLiteral("birthdayTypeChoice"), QString(),
                                           {QStringLiteral("不管理生日"), QStringLiteral("公历生日"), QStringLiteral("农历生日")},
                                           birthday);
    birthdayDate = picker("birthdayDate", birthday);
    auto *birthdayRow = new QHBoxLayout;
    birthdayRow->addWidget(new QLabel(QStringLiteral("会员生日"), birthday));
    birthdayRow->addWidget(birthdayDate, 1);
    birthdayLayout->addWidget(birthdayTypeChoice);
    birthdayLayout->addLayout(birthdayRow);

    auto *photoGroup = new QGroupBox(QStringLiteral("照片"), this);
    auto *photoLayout = new QVBoxLayout(photoGroup);
    photo = new QLabel(photoGroup);
    photo->setObjectName(QStringLiteral("photo"));
    photo->setScaledContents(true);
    photo->setFixedSize(160, 200);
    takePhotoButton = Form::button(photoGroup, QStringLiteral("takePhotoButton"), QStringLiteral("拍照"));
    choosePictureButton = Form::button(photoGroup, QStringLiteral("choosePictureButton"), QStringLiteral("选择图片"));
    photoLayout->addWidget(photo, 1, Qt::AlignCenter);
    photoLayout->addWidget(takePhotoButton);
    photoLayout->addWidget(choosePictureButton);
    photoGroup->setMinimumSize(180, 280);

    saveButton = Form::button(this, QStringLiteral("saveButton"), QStringLiteral("保存"));
    exitButton = Form::button(this, QStringLiteral("exitButton"), QStringLiteral("退出"));

    auto *right = new QVBoxLayout;
    right->addWidget(birthday);
    right->addWidget(photoGroup);
    right->addStretch();
    auto *body = new QHBoxLayout;
    body->addWidget(fields, 1);
    body->addLayout(right);
    auto *buttons = Form::centredRow({saveButton, exitButton});
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(body);
    outer->addLayout(buttons);

    choosePictureFile = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("JPEG 图片 (*.jpg *.JPG *.jpeg *.JPEG)"));
    };
    connect(addressBox, &DropDownCombo::dropDown, this, [this] { refill(addressBox, QStringLiteral("地址")); });
    connect(remarkBox, &DropDownCombo::dropDown, this, [this] { refill(remarkBox, QStringLiteral("备注")); });
    connect(exitButton, &QPushButton::clicked, this, &MemberForm::closeWindow);
    connect(takePhotoButton, &QPushButton::clicked, this, &MemberForm::takePhoto);
    connect(choosePictureButton, &QPushButton::clicked, this, &MemberForm::choosePicture);
}

void MemberForm::fillCardTypes()
{
    QStringList types;
    try {
        for (const QSqlRecord &r : shopDb->rows(QStringLiteral("select 卡类别 from 卡类别")))
            types << r.value(0).toString();
    } catch (const DbError &e) {
        showError(e.text);
    }
    std::sort(types.begin(), types.end(), [](const QString &a, const QString &b) { return PinyinOrder::compare(a, b) < 0; });
    cardTypeBox->clear();
    cardTypeBox->addItems(types);
}

void MemberForm::hidePhoto()
{
    photo->clear();
    photo->hide();
}

void MemberForm::showPhoto(const QString &card)
{
    hidePhoto();
    const QString file = MemberPhoto::find(card);
    QPixmap picture;
    if (file.isEmpty() || !picture.load(file))
        return;
    photo->setPixmap(picture);
    photo->show();
}

void MemberForm::enableBirthday(bool on) { birthdayDate->setEnabled(on); }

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
    m.card = cardNumberEdit->text();
    m.cardType = cardTypeBox->currentText();
    m.name = nameEdit->text();
    m.sex = sexChoice->itemIndex() == 1 ? QStringLiteral("女") : QStringLiteral("男");
    m.phone = phoneEdit->text();
    m.mobile = mobileEdit->text();
    m.qq = qqEdit->text();
    m.weChat = weChatEdit->text();
    m.idNumber = idNumberEdit->text();
    m.address = addressBox->currentText();
    m.birthdayType = MemberRules::birthdayType(birthdayTypeChoice->itemIndex());
    m.birthday = birthdayDate->date();
    m.issueDate = issueDate->date();
    m.remark = remarkBox->currentText();
    return m;
}

bool MemberForm::duplicatePromptsPass(const std::optional<QString> (&loaded)[6])
{
    if (Settings::read(QStringLiteral("重复提示"), QStringLiteral("否")) != QStringLiteral("是"))
        return true;
    QLineEdit *const fieldOf[6] = {nameEdit, idNumberEdit, phoneEdit, mobileEdit, qqEdit, weChatEdit};
    for (int i = 0; i < 6; ++i) {
        const MemberRules::Detail d = MemberRules::Details[i];
        std::optional<MemberRules::Holder> holder;
        try {
            holder = MemberRules::sharedBy(d, fieldOf[i]->text(), loaded[i]);
        } catch (const DbError &e) {
            showError(e.text);
            return false;
        }
        if (!holder)
            continue;
        if (!Msg::confirm(this, QStringLiteral("提示"), MemberRules::duplicateQuestion(d, !m_adding, *holder))) {
            fieldOf[i]->setFocus();
            return false;
        }
    }
    return true;
}

void MemberForm::showError(const QString &text) { Msg::box(this, QStringLiteral("错误"), text, Msg::Icon::Error); }

bool MemberForm::refuseUnsafePhotoName(const QString &card)
{
    const QString problem = MemberPhoto::cardNumberProblem(card);
    if (problem.isEmpty())
        return false;
    Msg::box(this, QStringLiteral("提示"), problem, Msg::Icon::Error);
    return true;
}

void MemberForm::closeWindow() { reject(); }

QString MemberForm::cardForPhoto()
{
    const QString card = Text::trim(cardNumberEdit->text());
    if (card.isEmpty()) {
        Msg::box(this, QStringLiteral("提示"), QStringLiteral("请输入卡号！"), Msg::Icon::Error);
        if (m_adding)
            cardNumberEdit->setFocus();
        return QString();
    }
    return refuseUnsafePhotoName(card) ? QString() : card;
}

void MemberForm::takePhoto()
{
    const QString card = cardForPhoto();
    if (card.isEmpty())
        return;
    Camera::takePhoto(card);
    showPhoto(card);
}

void MemberForm::choosePicture()
{
    const QString card = cardForPhoto();
    if (card.isEmpty())
        return;
    const QString chosen = choosePictureFile ? choosePictureFile() : QString();
    if (chosen.isEmpty())
        return;
    QString error;
    if (!MemberPhoto::store(card, chosen, &error))
        Msg::box(this, QStringLiteral("错误"), error, Msg::Icon::Error);
    showPhoto(card);  // after a failed copy the earlier photo, if any
}
