// Build tool: writes the empty database that ships with the program, only
// where no database exists. An existing file (a shop's data) is never
// replaced or deleted, whatever it holds.
#include "data/database.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: makedb <database file>\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    if (QFileInfo::exists(path))
        return 0;
    // Made beside the target under another name, then linked into place:
    // a file that appeared meanwhile is kept, and no half-made database is
    // ever seen under the real name.
    QTemporaryFile made(path + QStringLiteral(".new-XXXXXX"));
    if (!made.open()) {
        std::fprintf(stderr, "makedb: cannot write beside %s\n", qPrintable(path));
        return 1;
    }
    made.close();
    QString err;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("makedb"));
        db.setDatabaseName(made.fileName());
        if (!db.open()) {
            err = QStringLiteral("cannot open ") + made.fileName();
        } else {
            err = Database::createSchema(db);
            if (err.isEmpty())
                err = Database::insertSeedRows(db);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("makedb"));
    if (err.isEmpty() && ::link(QFile::encodeName(made.fileName()).constData(), QFile::encodeName(path).constData()) != 0
        && errno != EEXIST)
        err = QStringLiteral("cannot create ") + path;
    if (!err.isEmpty()) {
        std::fprintf(stderr, "makedb: %s\n", qPrintable(err));
        return 1;
    }
    return 0;
}
