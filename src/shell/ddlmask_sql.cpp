/*
 * Swaps secrets for a fixed mask and back again. Every mask looks alike, so only the order list,
 * filled from left to right and line by line, tells which secret belongs where.
 */
#include "shell/ddlmask_sql.h"

MaskedScript MaskSecrets(const QStringList& lines, const QStringList& secrets)
{
    MaskedScript out;
    out.lines.reserve(lines.size());
    for (QString line : lines) {
        qsizetype from = 0;
        for (;;) {
            // The secret that starts first, so the order follows the text.
            qsizetype at = -1;
            const QString* found = nullptr;
            for (const QString& secret : secrets) {
                if (secret.isEmpty())
                    continue;
                const qsizetype i = line.indexOf(secret, from);
                // On a tie the longer secret wins: with N'a' and N'a''b' both listed, masking N'a'
                // first would leave 'b' readable.
                if (i >= 0 && (at < 0 || i < at || (i == at && secret.size() > found->size()))) {
                    at = i;
                    found = &secret;
                }
            }
            if (!found)
                break;
            line.replace(at, found->size(), kSecretMask);
            out.order << *found;
            // Searching goes on behind the mask, so a secret that matches the mask's own text
            // cannot loop for ever.
            from = at + kSecretMask.size();
        }
        out.lines << line;
    }
    return out;
}

QStringList UnmaskSecrets(const QStringList& lines, const QStringList& order)
{
    QStringList out;
    out.reserve(lines.size());
    qsizetype next = 0;
    for (QString line : lines) {
        qsizetype from = 0;
        while (next < order.size()) {
            const qsizetype at = line.indexOf(kSecretMask, from);
            if (at < 0)
                break;
            line.replace(at, kSecretMask.size(), order[next]);
            // Skips the restored secret, which might itself contain the mask's text.
            from = at + order[next].size();
            ++next;
        }
        out << line;
    }
    return out;
}
