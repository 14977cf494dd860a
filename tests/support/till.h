#pragma once
// A second copy of the program on the same shop folder, in a process of its
// own (tests/helpers/shoptill.cpp says its commands): the other till of a
// shop with two.
#include <QProcess>
#include <QString>

class Till
{
public:
    // Starts the till on the program folder; its first answer is "open" or
    // "error ...".
    explicit Till(const QString &programFolder);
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
