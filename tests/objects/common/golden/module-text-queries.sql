-- v8
select text from syscomments where id = object_id(quotename(:OWNER) + '.' + quotename(:NAME)) order by number, colid
-- v13
select text from syscomments where id = object_id(quotename(:OWNER) + '.' + quotename(:NAME)) order by number, colid
-- azure
select definition from sys.sql_modules where object_id = object_id(quotename(:OWNER) + '.' + quotename(:NAME))
-- azure, shipped
select definition from sys.system_sql_modules where object_id = object_id(quotename(:OWNER) + '.' + quotename(:NAME))
