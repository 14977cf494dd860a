#pragma once
// Member photos: JPEG files named after the card number in the folder
// memberphoto of the program folder. Names match regardless of letter case
// (the camera writes ".jpg", a chosen file is stored as ".JPG").
#include <QString>
#include <QStringList>
#include <optional>

namespace MemberPhoto {

// The photo folder (program folder + "memberphoto").
QString folder();
// Why a card number cannot name a photo file, as a Chinese text; empty when
// it can. Refused: empty, "/", "\", "..", control characters (they could
// leave the photo folder) and a name longer than the file system allows.
QString cardNumberProblem(const QString &cardNumber);
bool isSafeCardNumber(const QString &cardNumber);
// The photo file of a card, whatever the letter case of its name; empty when
// there is none or the card number is not safe.
QString find(const QString &cardNumber);
// Every spelling of a file name in upper and lower case letters, the name as
// written first; no value when there would be more than limit of them.
std::optional<QStringList> caseSpellings(const QString &name, int limit);
// Copies a chosen picture to memberphoto/<card>.JPG (the folder is created
// when missing), replacing the card's earlier photo. False with a Chinese
// text saying why when the card number is not safe or the copy failed; an
// earlier photo then stays.
bool store(const QString &cardNumber, const QString &sourceFile, QString *error = nullptr);

}  // namespace MemberPhoto
