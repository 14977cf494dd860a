#pragma once
// Texts typed into fields are stored as text, never as NULL: a null QString
// would bind as NULL, and an empty field is stored as empty text.
#include <QString>

inline QString asText(const QString &s) { return s.isNull() ? QStringLiteral("") : s; }
