#pragma once
// Makes a big shop for the benchmark: a database of this program filled with
// members, points ledger and consumption rows over three years, and member
// photos in the photo folder.
#include <QDate>
#include <QString>

struct ShopSize
{
    int members = 100000;
    int ledgerRows = 1000000;       // 流水记录
    int consumptionRows = 2000000;  // 消费记录
    int photos = 20000;
};

namespace ShopGenerator {

// Creates databaseFile from the program's schema and seed rows and fills it;
// the dates run for three years up to today. Returns an error text, empty on
// success.
QString generate(const QString &databaseFile, const ShopSize &size, const QDate &today);

// Writes size.photos member photos into photoFolder (every member whose index
// is a multiple of members / photos has one). Returns an error text.
QString writePhotos(const QString &photoFolder, const ShopSize &size);

// The card number of the i-th member (0-based) and whether it has a photo.
QString cardNumber(int i);
bool hasPhoto(int i, const ShopSize &size);

}  // namespace ShopGenerator
