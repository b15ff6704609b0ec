#pragma once
// Password literals on the DDL road: the preview, the log and their files show a mask in
// their place, while the batches sent carry the real text.
#include <QString>
#include <QStringList>

// What a secret literal looks like wherever it is shown or written.
inline const QString kSecretMask = QStringLiteral("N'********'");

struct MaskedScript {
    QStringList lines;   // the script with every secret masked
    QStringList order;   // the secret behind each mask, in the order the masks stand
};

// Replaces every occurrence of each secret (whole literals, such as N'pw') by the mask.
[[nodiscard]] MaskedScript MaskSecrets(const QStringList& lines, const QStringList& secrets);
// Puts the secrets back behind the masks still in the (perhaps edited) lines, in order; a mask
// beyond the known ones stays as it is.
[[nodiscard]] QStringList UnmaskSecrets(const QStringList& lines, const QStringList& order);
