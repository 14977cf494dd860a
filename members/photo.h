#pragma once
// Member photos: JPEG files named after the card number in the folder
// memberphoto of the program folder. Names match regardless of letter case
// (the camera writes ".jpg", a chosen file is stored as ".JPG").
#include <QString>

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
// Copies a chosen picture to memberphoto/<card>.JPG (the folder is created
// when missing), replacing the card's earlier photo. False with a Chinese
// text saying why when the card number is not safe or the copy failed; an
// earlier photo then stays.
bool store(const QString &cardNumber, const QString &sourceFile, QString *error = nullptr);

}  // namespace MemberPhoto
