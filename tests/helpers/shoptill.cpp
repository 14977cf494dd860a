// A second till for the tests: another process that opens a program folder's
// shop file through ShopDatabase, as the program does, and reads, saves,
// backs up or restores on command. One command a line on its standard input;
// one answer a line on its standard output (line breaks of texts as " | ").
//   points CARD      -> "points N" (the card's points as read now)
//   add CARD N       -> "saved" (N points added in one save)
//   sales CARD FILE MS -> "started" after the first save, then saves of one
//                       point each, MS milliseconds apart, until FILE exists, then
//                       "sales ok=A failed=B FIRST-ERROR"; the n-th sale (from 1)
//                       also writes a ledger row numbered "S<n>" in its save
//   prepare FILE     -> "prepared NAME" (a restore's checked copy, kept)
//   restore FILE     -> "restored KEPT-AS"
//   replaced         -> "yes" when the program was told its file was replaced
//   hold MS          -> "holding" once it holds the write lock, "released" after
//                       MS milliseconds, when it has let go of it
//   quit
// A failure answers "error TEXT". With SHOPTILL_DIE_IN_RESTORE set, a
// restore ends the process after its first part is written.
#include "app/backup.h"
#include "data/shopdatabase.h"
#include "platform/programfolder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

void answer(const QString &line)
{
    QString text = line;
    text.replace(QLatin1Char('\n'), QStringLiteral(" | "));
    std::cout << text.toStdString() << std::endl;
}

bool addPoints(const QString &card, int points, QString *error)
{
    return shopDb->transaction(
        [&] { shopDb->exec(QStringLiteral("update 会员卡信息 set 积分=积分+? where 会员卡号=?"), {points, card}); }, error);
}

// One point and its ledger row, numbered, in one save.
bool sell(const QString &card, int number, QString *error)
{
    return shopDb->transaction(
        [&] {
            shopDb->exec(QStringLiteral("update 会员卡信息 set 积分=积分+1 where 会员卡号=?"), {card});
            shopDb->exec(QStringLiteral("insert into 流水记录 (编号, 会员卡号, 增减积分) values (?, ?, 1)"),
                         {QStringLiteral("S%1").arg(number), card});
        },
        error);
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        answer(QStringLiteral("error no program folder"));
        return 2;
    }
    ProgramFolder::setPath(QString::fromLocal8Bit(argv[1]));
    // A restore killed half-way through writing into the shop file.
    if (qEnvironmentVariableIsSet("SHOPTILL_DIE_IN_RESTORE"))
        Backup::setRestoreStepHook([] { ::_exit(9); });
    shopDb = new ShopDatabase;
    bool replaced = false;
    shopDb->setFileReplacedHandler([&replaced] { replaced = true; });
    QString error;
    if (!shopDb->open(ShopDatabase::databasePath(), &error, false)) {
        answer(QStringLiteral("error ") + error);
        return 1;
    }
    answer(QStringLiteral("open"));
    std::unique_ptr<Backup::RestoreCopy> prepared;
    std::string line;
    while (std::getline(std::cin, line)) {
        const QStringList words = QString::fromStdString(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString command = words.value(0);
        error.clear();
        if (command == QLatin1String("quit"))
            break;
        if (command == QLatin1String("points")) {
            try {
                answer(QStringLiteral("points ")
                       + shopDb->scalar(QStringLiteral("select 积分 from 会员卡信息 where 会员卡号=?"), {words.value(1)})
                             .toString());
            } catch (const DbError &e) {
                answer(QStringLiteral("error ") + e.text);
            }
        } else if (command == QLatin1String("add")) {
            answer(addPoints(words.value(1), words.value(2).toInt(), &error) ? QStringLiteral("saved")
                                                                              : QStringLiteral("error ") + error);
        } else if (command == QLatin1String("sales")) {
            int ok = 0, failed = 0;
            QString first;
            for (int i = 0; i == 0 || !QFileInfo::exists(words.value(2)); ++i) {
                if (sell(words.value(1), i + 1, &error))
                    ++ok;
                else if (++failed == 1)
                    first = error;
                if (i == 0)
                    answer(QStringLiteral("started"));
                QThread::msleep(words.value(3).toULong());
            }
            answer(QStringLiteral("sales ok=%1 failed=%2 %3").arg(ok).arg(failed).arg(first));
        } else if (command == QLatin1String("prepare")) {
            prepared = std::make_unique<Backup::RestoreCopy>(words.value(1));
            answer(prepared->prepare(&error) == Backup::RestoreResult::Restored ? QStringLiteral("prepared")
                                                                                : QStringLiteral("error ") + error);
        } else if (command == QLatin1String("restore")) {
            QString kept;
            answer(Backup::restore(words.value(1), &error, &kept) == Backup::RestoreResult::Restored
                       ? QStringLiteral("restored ") + kept
                       : QStringLiteral("error ") + error);
        } else if (command == QLatin1String("hold")) {
            QSqlQuery q(shopDb->connection());
            if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
                answer(QStringLiteral("error ") + q.lastError().text());
            } else {
                answer(QStringLiteral("holding"));
                QThread::msleep(words.value(1).toULong());
                q.exec(QStringLiteral("ROLLBACK"));
                answer(QStringLiteral("released"));
            }
        } else if (command == QLatin1String("replaced")) {
            QCoreApplication::processEvents();
            answer(replaced ? QStringLiteral("yes") : QStringLiteral("no"));
        } else {
            answer(QStringLiteral("error unknown command ") + command);
        }
        QCoreApplication::processEvents();
    }
    prepared.reset();
    delete shopDb;
    return 0;
}
