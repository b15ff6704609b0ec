#pragma once
// The object list's index maintenance: "再編成(REORGANIZE)", "再構築(REBUILD)" and "自動判定"
// of the submenu "インデックスの断片化解消", over the indexes selected in the list.
class TfrmObject;

// Each asks, then walks the selection: at once, or with ShowDDL into a script for the
// preview and the log window. Afterwards the list is refilled and the closing message says
// what was done. A failure that ends the walk is told under the index it stopped at and what
// was not done to it ("dbo.T2 のインデックス Bad を再編成できませんでした。"); nothing is refilled
// then.
void IndexReorganizeExecute(TfrmObject& list);
// Before version 9: DBCC INDEXDEFRAG per index that has key columns, outside a transaction.
void IndexRebuildExecute(TfrmObject& list);
// Reorganize or rebuild per index by its fragmentation and the options' thresholds; with
// nothing to do only the no-target message.
void IndexThresholdExecute(TfrmObject& list);

// Registers the three commands with the object list windows.
void InstallIndexMaintenance();
