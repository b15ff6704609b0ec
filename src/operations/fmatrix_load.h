#pragma once
// Reads the cross-reference matrix of the selected objects on a connection.
#include "operations/fmatrix_model.h"
#include "operations/fmatrix_sql.h"
#include "shell/shell_sql.h"

#include <functional>
#include <vector>

class Connection;

struct MatrixItem {
    QString database;
    QString schema;
    QString name;
    int type = 0;   // the list item's type code
};

struct MatrixReadOptions {
    ServerKind server;
    bool useLowerName = false;
    std::function<bool()> cancelled;                 // polled before each item
    std::function<void(int k, int n)> progress;      // item k (from 1) of n
};

// Adds each item and what the page shows of it to the builder, item after item, until
// Esc. The session's database is read first and given back at the end, also when a query
// fails; the failure then reaches the caller with the items read so far in the builder.
// True when every item was read.
bool readMatrix(Connection& db, MatrixPage page, const std::vector<MatrixItem>& items, MatrixBuilder& builder,
                const MatrixReadOptions& options);
