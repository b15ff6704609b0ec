-- v13 Always Encrypted columns, deterministic and randomized
CREATE TABLE [dbo].[Secrets]
(
    [id]                           int NOT NULL,
    [ssn]                          char(11) COLLATE Latin1_General_BIN2  ENCRYPTED WITH (COLUMN_ENCRYPTION_KEY = [CEK_Auto1], ENCRYPTION_TYPE = DETERMINISTIC, ALGORITHM = 'AEAD_AES_256_CBC_HMAC_SHA_256') NOT NULL,
    [salary]                       int ENCRYPTED WITH (COLUMN_ENCRYPTION_KEY = [CEK]]2], ENCRYPTION_TYPE = RANDOMIZED, ALGORITHM = 'AEAD_AES_256_CBC_HMAC_SHA_256') NULL
)
ON [PRIMARY]
go
INSERT INTO [dbo].[Secrets]
 VALUES(N'1',N'2',N'3')
go

-- v13 FILESTREAM filegroup
CREATE TABLE [dbo].[Documents]
(
    [row_guid]                     uniqueidentifier NOT NULL ROWGUIDCOL,
    [blob]                         varbinary(max) FILESTREAM NULL
)
ON [PRIMARY]
FILESTREAM_ON [FSGroup]
go
INSERT INTO [dbo].[Documents]
 VALUES(N'1',N'2')
go

-- v13 a period kept after versioning was switched off
CREATE TABLE [dbo].[Prices]
(
    [id]                           int NOT NULL,
    [ValidFrom]                    datetime2(7) GENERATED ALWAYS AS ROW START HIDDEN NOT NULL,
    [ValidTo]                      datetime2(7) GENERATED ALWAYS AS ROW END NOT NULL,
    PERIOD FOR SYSTEM_TIME ([ValidFrom],[ValidTo])
)
ON [PRIMARY]
go
INSERT INTO [dbo].[Prices]
 ([id])
 VALUES(N'1')
go

-- v14 node table
-- グラフテーブル（ノード）です。$node_id などの疑似列はサーバーが新たに採番するため、元の値とエッジからの参照は引き継がれません。
CREATE TABLE [dbo].[Person]
(
    [name]                         nvarchar(100) NOT NULL
)
AS NODE
ON [PRIMARY]
go
INSERT INTO [dbo].[Person]
 ([name])
 VALUES(N'2')
go

-- v14 edge table
-- グラフテーブル（エッジ）です。$node_id などの疑似列はサーバーが新たに採番するため、元の値とエッジからの参照は引き継がれません。
CREATE TABLE [dbo].[Likes]
(
    [rating]                       int NULL
)
AS EDGE
ON [PRIMARY]
go
INSERT INTO [dbo].[Likes]
 ([$from_id_5E],[$to_id_6F],[rating])
 VALUES(N'2',N'3',N'4')
go

-- v16 append-only ledger table
-- 台帳テーブルです。このスクリプトで作成したテーブルには、元のテーブルの台帳の履歴とダイジェストは引き継がれません。
CREATE TABLE [dbo].[Audit]
(
    [id]                           int NOT NULL,
    [ledger_start_transaction_id]  bigint GENERATED ALWAYS AS TRANSACTION_ID START HIDDEN NOT NULL,
    [ledger_start_sequence_number] bigint GENERATED ALWAYS AS SEQUENCE_NUMBER START HIDDEN NOT NULL
)
ON [PRIMARY]
WITH (LEDGER = ON (LEDGER_VIEW = [dbo].[Audit_Ledger], APPEND_ONLY = ON))
go
INSERT INTO [dbo].[Audit]
 VALUES(N'1')
go

-- v16 updatable ledger table
-- 台帳テーブルです。このスクリプトで作成したテーブルには、元のテーブルの台帳の履歴とダイジェストは引き継がれません。
CREATE TABLE [dbo].[Accounts]
(
    [id]                           int NOT NULL,
    [ledger_start_transaction_id]  bigint GENERATED ALWAYS AS TRANSACTION_ID START HIDDEN NOT NULL,
    [ledger_end_transaction_id]    bigint GENERATED ALWAYS AS TRANSACTION_ID END HIDDEN NULL,
    [ledger_start_sequence_number] bigint GENERATED ALWAYS AS SEQUENCE_NUMBER START HIDDEN NOT NULL,
    [ledger_end_sequence_number]   bigint GENERATED ALWAYS AS SEQUENCE_NUMBER END HIDDEN NULL
)
ON [PRIMARY]
WITH (SYSTEM_VERSIONING = ON (HISTORY_TABLE = [dbo].[MSSQL_LedgerHistoryFor_501]), LEDGER = ON (LEDGER_VIEW = [audit].[Accounts]]Ledger]))
go
INSERT INTO [dbo].[Accounts]
 VALUES(N'1')
go
