#include "agent/indexadviser_opener.h"

namespace {

IndexAdviserOpener& indexAdviserOpener()
{
    static IndexAdviserOpener opener;
    return opener;
}

} // namespace

void SetIndexAdviserOpener(IndexAdviserOpener opener)
{
    indexAdviserOpener() = std::move(opener);
}

bool HasIndexAdviserOpener()
{
    return bool(indexAdviserOpener());
}

bool OpenIndexAdviser(TfrmObject& owner, const QString& sql)
{
    // Copied: the adviser's window may register another opener while it is built.
    const IndexAdviserOpener opener = indexAdviserOpener();
    if (!opener)
        return false;
    opener(owner, sql);
    return true;
}
