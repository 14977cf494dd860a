// Build tool: writes the empty database that ships with the program.
#include "app/database.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: makedb <database file>\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    QFile::remove(path);
    QString err;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("makedb"));
        db.setDatabaseName(path);
        if (!db.open()) {
            err = QStringLiteral("cannot open ") + path;
        } else {
            err = Database::createSchema(db);
            if (err.isEmpty())
                err = Database::insertSeedRows(db);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("makedb"));
    if (!err.isEmpty()) {
        QFile::remove(path);
        std::fprintf(stderr, "makedb: %s\n", qPrintable(err));
        return 1;
    }
    return 0;
}
