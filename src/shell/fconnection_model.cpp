/*
 * Reads the profiles that older generations left in the registry and copies chosen ones into the
 * logon dialog's list. The scan returns plain records without their old keys, so the import gives
 * each copy a new key and adds it to the sort order. Registry calls here run inside a
 * ProfileKeyScope, whose block decides which key they act on.
 */
#include "shell/fconnection_model.h"

#include "core/qvsub.h"

using namespace Qt::StringLiterals;

namespace {

QString groupPath(const QString& group)
{
    return u"\\Software\\Tolvaris\\"_s + group + u"\\DATABASE"_s;
}

} // namespace

QString TOldProfile::DisplayText() const
{
    return DataBase.isEmpty() ? Server : Server + u'.' + DataBase;
}

QStringList OldProfileGroups()
{
    return {u"QVL"_s, u"QVLR"_s, u"QVL2"_s, u"QVL2R"_s, u"QVL3R"_s};
}

QList<TOldProfile> ScanOldProfiles()
{
    QList<TOldProfile> out;
    for (const QString& group : OldProfileGroups()) {
        QStringList keys;
        {
            // A group that cannot be opened is skipped, and the other generations are still read.
            // The block ends this scope before the loop below opens one for each profile, so only
            // the names are carried over.
            const ProfileKeyScope scope(groupPath(group), false);
            if (!scope)
                continue;
            keys = Registry->GetKeyNames();
        }
        const bool firstGeneration = group == u"QVL"_s || group == u"QVLR"_s;
        for (const QString& key : keys) {
            const ProfileKeyScope scope(groupPath(group) + u'\\' + key, false);
            if (!scope)
                continue;
            TOldProfile p;
            p.Generation = group;
            p.UserID = Registry->GetString(u"UserID"_s, QString());
            p.Server = Registry->GetString(u"Server"_s, QString());
            p.DataBase = Registry->GetString(u"Database"_s, QString());
            if (!firstGeneration)
                p.Comment = Registry->GetString(u"Comment"_s, QString());
            p.Windows = Registry->GetString(u"Windows"_s, u"0"_s);
            out << p;
        }
    }
    return out;
}

QStringList ImportOldProfiles(const QList<TOldProfile>& chosen, const QList<TLogonProfile>& logonList)
{
    const QStringList sort = ReadProfileSort();
    const QStringList keys = ProfileKeyNames();
    QStringList order = ProfileOrder(sort, keys);
    QStringList used = sort + keys;
    QStringList written;
    for (const TOldProfile& p : chosen) {
        const bool listed = std::any_of(logonList.begin(), logonList.end(), [&p](const TLogonProfile& l) {
            return l.UserID == p.UserID && l.DisplayText() == p.DisplayText();
        });
        if (listed)
            continue;
        const QString key = FirstFreeProfileKey(used);
        {
            const ProfileKeyScope scope(LogonProfilesKey() + u'\\' + key, true);
            Registry->WriteString(u"UserID"_s, p.UserID);
            Registry->WriteString(u"Server"_s, p.Server);
            Registry->WriteString(u"Database"_s, p.DataBase);
            Registry->WriteString(u"Comment"_s, p.Comment);
            Registry->WriteString(u"Windows"_s, p.Windows);
        }
        // Counts as taken from now on, so the next chosen profile gets a different key.
        used << key;
        order << key;
        written << key;
    }
    // Written once after the loop, so the order names a new key only when its values are already
    // stored.
    WriteProfileSort(order);
    return written;
}
