/*
 * Hashes and checks operator passwords with libsodium's crypto_pwhash_str, after folding A-Z to
 * lower case so those letters match in either case. An empty password is stored as an empty
 * string, not as a hash.
 */
#include "app/password.h"

#include <sodium.h>

namespace Password {
namespace {
bool ready()
{
    // sodium_init runs once, on the first call; if it fails, hash returns empty and matches
    // refuses every non-empty password.
    static const bool ok = sodium_init() >= 0;
    return ok;
}
}  // namespace

QString foldLatin(const QString &s)
{
    QString out = s;
    for (QChar &c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return out;
}

QString hash(const QString &plain)
{
    if (plain.isEmpty() || !ready())
        return QString();
    const QByteArray pw = foldLatin(plain).toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), static_cast<unsigned long long>(pw.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return QString();
    return QString::fromLatin1(out);
}

bool matches(const QString &stored, const QString &typed)
{
    if (stored.isEmpty())
        return typed.isEmpty();
    if (typed.isEmpty() || !ready())
        return false;
    const QByteArray s = stored.toLatin1();
    const QByteArray pw = foldLatin(typed).toUtf8();
    return crypto_pwhash_str_verify(s.constData(), pw.constData(),
                                    static_cast<unsigned long long>(pw.size())) == 0;
}
}  // namespace Password
