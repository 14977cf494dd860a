#pragma once
// A second copy of the program on the same shop folder, in a process of its
// own (tests/helpers/shoptill.cpp says its commands): the other till of a
// shop with two.
#include <QProcess>
#include <QString>

#include <optional>
#include <sys/types.h>
#include <vector>

// An account of the system (the tests run as root): its user, its own group
// and the further groups it belongs to.
struct Account
{
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
};

// This process acts as the account (its file rights and a login's umask,
// 022) for as long as it lives; root again after.
class RunAs
{
public:
    explicit RunAs(const Account &account);
    ~RunAs();
    RunAs(const RunAs &) = delete;
    RunAs &operator=(const RunAs &) = delete;

private:
    mode_t m_umask;
    std::vector<gid_t> m_groups;
};

class Till
{
public:
    // Starts the till on the program folder (as the account, with a
    // login's umask, when one is given); its first answer is "open" or
    // "error ...".
    explicit Till(const QString &programFolder, const std::optional<Account> &as = std::nullopt);
    ~Till();  // quits the till, or kills it
    Till(const Till &) = delete;
    Till &operator=(const Till &) = delete;

    QString opened() const { return m_opened; }
    // Sends one command and returns the next answer line ("" when the till
    // ended or gave none within a minute).
    QString ask(const QString &command);
    void send(const QString &command);
    QString nextLine();
    // Ends the till at once, as a killed program ends.
    void kill();

private:
    QProcess m_process;
    QString m_opened;
};
