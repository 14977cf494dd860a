#pragma once
// The member look-up panel that every window acting on one member carries:
// the card-number box, the member's details, the verbal-loss flag, the photo
// and the fuzzy search list. Leaving the card box runs lookUpCard.
//
// A window builds the panel's controls with createControls() (or builds
// controls of its own with the same names), then binds a MemberLookupPanel to
// them. The mode says which window carries the panel; the texts, the order of
// the checks and the refusals follow from it.
#include <QHash>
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
        Replacement,  // card replacement: no flag box, focus to the new-number box
        Sale,         // sale: refuses verbal loss and unknown card types
        Return,       // return: as the sale
        Exchange,     // points exchange: refuses verbal loss, no card-type check
    };

    // Builds the panel's controls (cardNumberEdit, the member's details in
    // memberNameEdit and the like, verbalLossFlag where the mode shows the
    // flag, memberPhoto, findMemberButton, memberSearchEdit and
    // searchResultsGroup with closeResultsButton and searchResultsGrid)
    // inside a new widget. Laid out for the inquiry; other windows may take
    // the controls out and place them in their own layout.
    static QWidget *createControls(Mode mode, QWidget *parent = nullptr);

    // Binds to the controls of those names found under host. The host's own
    // controls the panel acts on (the exchange's points box, the replacement's
    // new-number box, the verbal-loss window's "确定") are looked up by name
    // when needed.
    MemberLookupPanel(Mode mode, QWidget *host);

    Mode mode() const { return m_mode; }
    QWidget *host() const { return m_host; }

    // The look-up of the number in the card box (runs when the box is left).
    void lookUpCard();
    // The opening state: photo hidden, card box and details empty,
    // flag unticked, search box empty and disabled, result list hidden,
    // focus in the card box. loadedCardNumber stays.
    void reset();
    // "模糊查找会员": list every member and open the search box.
    void openSearch();
    // "×": close the result list.
    void closeResults();
    // Picks the current row of the result list (double click, Enter).
    void pickCurrentResult();
    // Runs the fuzzy search for the search box's text.
    void runSearch();
    // "积分增减记录": hands the ledger of loadedCardNumber to the points history.
    void handOverPointsHistory();

    // The card number of the last successful look-up; nothing clears it.
    QString loadedCardNumber;

    // Detail fields that the look-up fills and every clearing empties (the
    // card box excluded).
    QStringList detailFieldNames() const;


    QLineEdit *cardBox() const { return m_cardBox; }
    QLineEdit *searchBox() const { return m_search; }
    ResultGrid *resultGrid() const { return m_results; }
    QWidget *resultGroup() const { return m_resultGroup; }
    QLabel *photo() const { return m_photo; }

signals:
    // A member was loaded; loadedCardNumber holds the card number.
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
    QLineEdit *m_cardBox = nullptr;
    QCheckBox *m_flag = nullptr;
    QLabel *m_photo = nullptr;
    QAbstractButton *m_searchButton = nullptr;
    QLineEdit *m_search = nullptr;
    QWidget *m_resultGroup = nullptr;
    QAbstractButton *m_closeResults = nullptr;
    ResultGrid *m_results = nullptr;
    QTableView *m_grid = nullptr;  // the result grid's view
    // The panel's own detail boxes, bound once by name (a look-up fills
    // them all; searching the window for each would cost more than filling).
    QHash<QString, QPointer<QLineEdit>> m_ownFields;
    bool m_busy = false;
    int m_lookups = 0;
};
