Quarvel SQL リファレンス (Transact-SQL)
見出しの < > で囲まれた名前は、一緒に表示される関連項目です。

%%%SELECT
【 SELECT 】 行の取得
SELECT [ALL | DISTINCT] [TOP (n) [PERCENT]] 列リスト
  FROM <FROM句>
  [WHERE 検索条件]
  [<GROUP BY句>]
  [<ORDER BY句>]

例:
SELECT name, create_date
  FROM sys.tables
 WHERE name LIKE N'T%'
 ORDER BY name;
【 FROM句 】 取得元の指定
FROM 表名 [[AS] 別名] [, ...]
FROM 表名 <JOIN> 表名 ON 結合条件
【 JOIN 】 表の結合
［INNER］ JOIN      両方の表に一致する行
LEFT ［OUTER］ JOIN 左の表の全行と一致する右の行
RIGHT ［OUTER］ JOIN
FULL ［OUTER］ JOIN
CROSS JOIN          全ての組み合わせ
【 GROUP BY句 】 集計
GROUP BY 列 [, ...]
[HAVING 集計後の条件]
集計関数は <集計関数> を参照。
【 ORDER BY句 】 並べ替え
ORDER BY 列 [ASC | DESC] [, ...]
[OFFSET n ROWS [FETCH NEXT m ROWS ONLY]]
【 WITH 】 共通テーブル式
WITH 名前 (列, ...) AS (
    SELECT ...
)
SELECT * FROM 名前;
%%%データ更新
【 INSERT 】 行の追加
INSERT [INTO] 表名 [(列, ...)]
VALUES (値, ...) [, (値, ...)];

INSERT [INTO] 表名 [(列, ...)]
SELECT ... <FROM句>;
【 UPDATE 】 行の更新
UPDATE 表名
   SET 列 = 値 [, ...]
 [<FROM句>]
 [WHERE 検索条件];
【 DELETE 】 行の削除
DELETE [FROM] 表名
 [WHERE 検索条件];
【 MERGE 】 一致による追加・更新・削除
MERGE 対象表 AS t
USING 元の表 AS s ON t.キー = s.キー
WHEN MATCHED THEN UPDATE SET ...
WHEN NOT MATCHED THEN INSERT (...) VALUES (...);
%%%定義
【 CREATE TABLE 】 表の作成
CREATE TABLE スキーマ.表名 (
    列 データ型 [NULL | NOT NULL] [DEFAULT 値],
    ...
    CONSTRAINT 制約名 PRIMARY KEY (列, ...)
);
データ型は <データ型> を参照。
【 CREATE INDEX 】 索引の作成
CREATE [UNIQUE] [CLUSTERED | NONCLUSTERED] INDEX 索引名
    ON 表名 (列 [ASC | DESC], ...)
    [INCLUDE (列, ...)];
【 CREATE VIEW 】 ビューの作成
CREATE VIEW スキーマ.ビュー名
AS
SELECT ...;
【 CREATE PROCEDURE 】 ストアドプロシージャの作成
CREATE PROCEDURE スキーマ.名前
    @引数 データ型 [= 既定値] [OUTPUT]
AS
BEGIN
    SET NOCOUNT ON;
    ...
END
【 データ型 】 主なデータ型
int, bigint, smallint, tinyint, bit
decimal(p, s), numeric(p, s), money
float, real
char(n), varchar(n | max), nchar(n), nvarchar(n | max)
date, time, datetime, datetime2, datetimeoffset
varbinary(n | max), uniqueidentifier, xml
%%%関数
【 集計関数 】 集計関数
COUNT(*), COUNT(列), SUM(列), AVG(列), MIN(列), MAX(列)
STRING_AGG(列, 区切り)
【 文字列関数 】 文字列関数
LEN(文字列), LEFT(文字列, n), RIGHT(文字列, n), SUBSTRING(文字列, 開始, 長さ)
UPPER(文字列), LOWER(文字列), LTRIM(文字列), RTRIM(文字列), TRIM(文字列)
REPLACE(文字列, 検索, 置換), CHARINDEX(検索, 文字列)
【 日付関数 】 日付関数
GETDATE(), SYSDATETIME(), DATEADD(単位, n, 日付), DATEDIFF(単位, 開始, 終了)
FORMAT(日付, N'yyyy/MM/dd'), EOMONTH(日付)
【 変換関数 】 型の変換
CAST(値 AS データ型)
CONVERT(データ型, 値 [, スタイル])
TRY_CAST(値 AS データ型), TRY_CONVERT(データ型, 値)
%%%トランザクション
【 BEGIN TRANSACTION 】 トランザクション
BEGIN TRANSACTION;
    ...
COMMIT TRANSACTION;   -- 確定
ROLLBACK TRANSACTION; -- 取り消し
エラー処理は <TRY CATCH> を参照。
【 TRY CATCH 】 エラー処理
BEGIN TRY
    ...
END TRY
BEGIN CATCH
    SELECT ERROR_NUMBER(), ERROR_MESSAGE();
    IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION;
END CATCH
