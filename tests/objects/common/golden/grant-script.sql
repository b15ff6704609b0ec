-- table x.y
REVOKE GRANT OPTION FOR SELECT ON [x.y].[Orders] TO [a]]b] CASCADE
go
GRANT SELECT ON [x.y].[Orders] TO [a]]b]
go
REVOKE INSERT ON [x.y].[Orders] FROM [alice]
go
GRANT UPDATE ON [x.y].[Orders] TO [alice]
go
REVOKE GRANT OPTION FOR CONTROL ON [x.y].[Orders] TO [Readers] CASCADE
go
REVOKE CONTROL ON [x.y].[Orders] FROM [Readers]
go
GRANT SELECT ON [x.y].[Orders] TO [Readers] WITH GRANT OPTION
go
REVOKE GRANT OPTION FOR REFERENCES ON [x.y].[Orders] TO [Temp] CASCADE
go
DENY REFERENCES ON [x.y].[Orders] TO [Temp]
go
-- database
GRANT CREATE TABLE TO [alice]
go
DENY UNMASK TO [alice]
go
