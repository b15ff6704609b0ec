#pragma once
// A result of 20 columns of the "big" table (bench_sqlitebig.h) opened through the data frame,
// as the export benchmarks read it.
#include "controls/rdata.h"

#include <QString>

// The ten columns of "big" twice: 20 columns of every kind the table has.
inline const QString kSelect20 = QStringLiteral(
    "select id, big, code, name, f, amount, at, flag, note, k, id as id2, big as big2, "
    "code as code2, name as name2, f as f2, amount as amount2, at as at2, flag as flag2, "
    "note as note2, k as k2 from big where id <= %1");

struct OpenFrame {
    TfraData frame;
    OpenFrame(Connection* db, int records)
    {
        frame.qryData.setConnection(db);
        frame.SetSQL(kSelect20.arg(records));
        frame.Prepare();
        frame.Open();
    }
};
