-- R -> G
use [master]
go
GRANT IMPERSONATE ON LOGIN::[other]]login] TO [app]
go
-- R -> W
use [master]
go
GRANT IMPERSONATE ON LOGIN::[other]]login] TO [app] WITH GRANT OPTION
go
-- R -> D
use [master]
go
DENY IMPERSONATE ON LOGIN::[other]]login] TO [app]
go
-- G -> R
use [master]
go
REVOKE IMPERSONATE ON LOGIN::[other]]login] TO [app]
go
-- D -> R
use [master]
go
REVOKE IMPERSONATE ON LOGIN::[other]]login] TO [app]
go
-- W -> R
use [master]
go
REVOKE IMPERSONATE ON LOGIN::[other]]login] TO [app] CASCADE
go
-- G -> W
use [master]
go
GRANT IMPERSONATE ON LOGIN::[other]]login] TO [app] WITH GRANT OPTION
go
-- D -> G
use [master]
go
GRANT IMPERSONATE ON LOGIN::[other]]login] TO [app]
go
-- D -> W
use [master]
go
GRANT IMPERSONATE ON LOGIN::[other]]login] TO [app] WITH GRANT OPTION
go
-- G -> D
use [master]
go
DENY IMPERSONATE ON LOGIN::[other]]login] TO [app]
go
-- W -> G
use [master]
go
REVOKE IMPERSONATE ON LOGIN::[other]]login] TO [app] CASCADE
go
GRANT IMPERSONATE ON LOGIN::[other]]login] TO [app]
go
-- W -> D
use [master]
go
REVOKE IMPERSONATE ON LOGIN::[other]]login] TO [app] CASCADE
go
DENY IMPERSONATE ON LOGIN::[other]]login] TO [app]
go
-- script output of G
use [master]
go
GRANT CONNECT SQL TO [app]
go
-- script output of W
use [master]
go
GRANT CONNECT SQL TO [app] WITH GRANT OPTION
go
-- script output of D
use [master]
go
DENY CONNECT SQL TO [app]
go
