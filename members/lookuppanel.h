#pragma once
// The member look-up panel that every window acting on one member carries:
// the card-number box, the member's details, the verbal-loss flag, the photo
// and the fuzzy search list. Leaving the card box runs LoadMemberCard.
//
// A window builds the panel's controls with createControls() (or builds
// controls of its own with the same names), then binds a MemberLookupPanel to
// them. The mode says which window carries the panel; the texts, the order of
// the checks and the refusals follow from it.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QTableView;
class ResultGrid;
class QWidget;

class MemberLookupPanel : public QObject
{
    Q_OBJECT
public:
    enum class Mode {
        Inquiry,      // member inquiry: shows everything, refuses nothing but replaced numbers
        VerbalLoss,   // verbal-loss window: focus to "确定" after a look-up
        Replacement,  // card replacement: no flag box, focus to the new-number box Edit15
        Sale,         // sale: refuses verbal loss and unknown card types
        Return,       // return: as the sale
        Exchange,     // points exchange: refuses verbal loss, no card-type check
    };

    // Builds the panel's controls, named as the window designs name them for
    // this mode, inside a new widget. Laid out for the inquiry; other windows
    // may take the controls out and place them in their own layout.
    static QWidget *createControls(Mode mode, QWidget *parent = nullptr);

    // Binds to the controls with the design names found under host (Edit1,
    // the detail fields of the mode, RzCheckBox1 where the mode shows the
    // flag, Image1, SpeedButton3, the search box, GroupBox2, SpeedButton2,
    // DBGridEh1). Host-only controls (BitBtn2, Edit15) are looked up by name
    // when needed.
    MemberLookupPanel(Mode mode, QWidget *host);

    Mode mode() const { return m_mode; }
    QWidget *host() const { return m_host; }

    // The look-up of the number in the card box (runs when the box is left).
    void LoadMemberCard();
    // The opening state (FormShow): photo hidden, card box and details empty,
    // flag unticked, search box empty and disabled, result list hidden,
    // focus in the card box. LoadedCardNumber stays.
    void reset();
    // "模糊查找会员": list every member and open the search box.
    void SpeedButton3Click();
    // "×": close the result list.
    void SpeedButton2Click();
    // Picks the current row of the result list (double click, Enter).
    void pickCurrentResult();
    // Runs the fuzzy search for the search box's text.
    void runSearch();
    // "积分增减记录": hands the ledger of LoadedCardNumber to the points history.
    void handOverPointsHistory();

    // The card number of the last successful look-up; nothing clears it.
    QString LoadedCardNumber;

    // Component names of the mode: the search box and the column → field map.
    static QString searchBoxName(Mode mode);
    // Detail fields that the look-up fills and every clearing empties (Edit1 excluded).
    QStringList detailFieldNames() const;


    QLineEdit *cardBox() const { return m_edit1; }
    QLineEdit *searchBox() const { return m_search; }
    ResultGrid *resultGrid() const { return m_results; }
    QWidget *resultGroup() const { return m_resultGroup; }
    QLabel *photo() const { return m_photo; }

signals:
    // A member was loaded; LoadedCardNumber holds the card number.
    void memberLoaded(const QString &cardNumber);
    // The detail fields were emptied (a refusal, "×" or the opening state).
    void cleared();

private:
    bool transactionMode() const;
    void clearDetails(bool alsoCardBox);
    void fill(const class QSqlRecord &row);
    void loadPhoto(const QString &cardNumber);
    void hidePhoto();
    void focusCardBox();
    void leaveCardBox();
    bool refuseReplaced(const QString &number);
    void refuseVerbalLoss(const QString &number);
    void onFocusChanged(QWidget *old, QWidget *now);
    bool eventFilter(QObject *o, QEvent *e) override;
    QLineEdit *field(const QString &name) const;
    QWidget *hostChild(const QString &name) const;

    Mode m_mode;
    QPointer<QWidget> m_host;
    QLineEdit *m_edit1 = nullptr;
    QCheckBox *m_flag = nullptr;
    QLabel *m_photo = nullptr;
    QAbstractButton *m_searchButton = nullptr;
    QLineEdit *m_search = nullptr;
    QWidget *m_resultGroup = nullptr;
    QAbstractButton *m_closeResults = nullptr;
    ResultGrid *m_results = nullptr;
    QTableView *m_grid = nullptr;  // the result grid's view
    bool m_busy = false;
    int m_lookups = 0;
};
