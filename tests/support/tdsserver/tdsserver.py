#!/usr/bin/env python3
"""A loopback TDS 7.4 server for tests, answering from the scripted session's JSON fixtures.

Run:  tdsserver.py --fixture F.json --record R.jsonl [--port N]
It binds 127.0.0.1 (a free port unless --port), prints "port N" on a line of its own and
serves until its standard input closes or it is killed. No encryption: PRELOGIN answers
that the server does not support it.

Every request is appended to the record file as one JSON object a line:
  {"kind": "login", "user", "password", "database", "app", "host", "server", "library",
   "language", "tdsVersion", "packetSize", "clientPid", "lcid", ...}
  {"kind": "batch", "sql": ..., "database": ..., "trancount": N, "session": N}
  {"kind": "rpc", "proc": "sp_executesql", "sql": ..., "database": ..., "trancount": N, "session": N,
   "params": [{"name", "value", "type", "output"}]}
  ("session" numbers the client connections from 1 in the order they came: which logon sent it)
  {"kind": "tm", "request": "begin" | "commit" | "rollback" | "save", ...}
  {"kind": "tran", "event": "begin" | "commit" | "rollback" | "save NAME" | "rollback to NAME"}
  {"kind": "attention"}
  {"kind": "close"}                      a client connection ended (after its login or not)
  {"kind": "unexpected", "text": ...}   a statement no fixture entry answers: the test fails

Entries match by whitespace-normalised text whose :NAME markers stand for the driver's @P1,
@P2, ... and by their "params", "database" and "once" as in the scripted session; entries
without "sql" (a query id alone) are the scripted session's only. Answered without an entry:
SET statements, the layer's and the driver's transaction statements and requests, "use"
lines, a few "select @@..." queries and the driver's primary-key call (from "primaryKeys").
An argument passed for output whose declaration lacks OUTPUT fails with error 8162, as on
SQL Server.

Procedures: a remote procedure call of a procedure by name (what the driver makes of the ODBC
call "{? = call p(?, ?)}") is answered by an entry written as that call,
"{:RET = call p(:A, :B)}" (the first marker's output is the return status), as
"{call p(:A, :B)}" or as "exec p :A, :B output". A batch that is one EXECUTE of a procedure and
a remote procedure call answer as SQL Server does: each statement of the procedure ends with
DONEINPROC, then come the return status (RETURNSTATUS), the values of the parameters passed
for output (RETURNVALUE, in the order of the call) and DONEPROC. What else is not as on SQL
Server is listed in README.md beside this file.

Fixture additions to the scripted session's format (see dbscripted.h):
  "login": {"fail": true} or {"user": "sa", "password": "pw"}: refuse other logins (18456)
  entry "delay": seconds to wait before answering; an attention ends the wait
  entry "finishBeforeAttention": true: an attention during the delay ends the wait, but the
      statement still completes (its results and counts go out) before the attention is
      acknowledged, as when a lock ends just before the cancel reaches SQL Server
  entry "ignoreAttention": N: an attention during the delay is answered only N ms later (a stop
      the server takes late); true: never, the server answers nothing more until the client
      closes the connection (a server or network that stopped answering)
  entry "holdNextEnd": true: the session's next commit or rollback (request or statement) is
      never answered, its attention neither: the server answers nothing more until the client
      closes the connection, as a server slow to write its log at the commit may seem to; N:
      it is carried out and answered only N ms later
  entry "returnStatus": the procedure's return status in its answer (0)
  entry "generate": {"rows": N, "values": ["{i}", "name {i}", null, ...]}: N rows made from
      the entry's columns ({i} counts from 1; a missing template: a value by type; a template
      {"value": t, "nullEvery": k} makes every k-th row's value NULL), once, then replayed
  entry "triggerResults": [{"columns", "rows"}, ...]: what a trigger of the statement returns,
      sent from inside it (DONEINPROC) before the entry's own results
  "messages" items may be objects {"message", "number", "class", "state", "line", "procedure"};
  a "results" item with only "messages" sends those messages at that point of the batch;
  a "results" item with "columns" and "error" sends the error after its rows, as SQL Server
      ends a result set whose next row fails (a divide by zero): ERROR, then DONE with DONE_ERROR;
  "error" objects may add "class" (16), "procedure" and a numeric "tdsState" (1), and
  "endsTransaction": true for an error that rolled the transaction back (a trigger's ROLLBACK,
  error 3609), which the answer then tells as SQL Server does.
  entry "trancount": N sets @@TRANCOUNT as the entry is answered (a batch holding the user's
  BEGIN TRAN, COMMIT or ROLLBACK, which nothing here executes).
  "refuseRollback": {"number", "message"}: every rollback request without a savepoint's name fails
  with this error and ends nothing.
  entry "dropConnection": true: the connection is closed instead of answering, as when the
  network or the server goes away; the session's transaction is gone with it. A number N
  instead closes client connection N (see "session" below) while it waits for its next request,
  as KILL from another session or a network cut does, and the entry answers as usual.
A commit or rollback request while no transaction is open fails with error 3902 or 3903, as
on SQL Server. A begin request or BEGIN TRAN nests @@TRANCOUNT; a commit request or COMMIT ends
one level (a commit request that begins again then nests a new one); a rollback request without
a name, ROLLBACK and switching autocommit on end every level; SAVE TRANSACTION outside a
transaction fails with error 628. "SELECT @@TRANCOUNT, XACT_STATE()" is answered from that count.
  a sql_variant value is sent as int, bigint, float or nvarchar by its JSON kind, or with its
  base type named: {"type": "varbinary", "value": "0x0102"} (binary, varbinary, varchar, char,
  nvarchar, nchar, tinyint to bigint, float, real, decimal, numeric, money, smallmoney, bit,
  datetime, smalldatetime, date, datetime2, uniqueidentifier);
  column "size": "max" (or -1) sends varchar/nvarchar/varbinary as max types; "collation":
  "Japanese_CI_AS" sends char/varchar in code page 932.
"""

import argparse
import collections
import datetime
import decimal
import json
import re
import select
import socket
import socketserver
import struct
import sys
import threading
import time
import uuid

# ---- packet and token codes ---------------------------------------------------------------

PKT_BATCH, PKT_RPC, PKT_REPLY, PKT_ATTENTION, PKT_TM, PKT_LOGIN7, PKT_PRELOGIN = 1, 3, 4, 6, 14, 16, 18

TOK_COLMETADATA, TOK_ROW, TOK_ERROR, TOK_INFO, TOK_RETURNVALUE = 0x81, 0xD1, 0xAA, 0xAB, 0xAC
TOK_LOGINACK, TOK_ENVCHANGE, TOK_RETURNSTATUS = 0xAD, 0xE3, 0x79
TOK_DONE, TOK_DONEPROC, TOK_DONEINPROC = 0xFD, 0xFE, 0xFF

DONE_MORE, DONE_ERROR, DONE_COUNT, DONE_ATTN = 0x01, 0x02, 0x10, 0x20

# A batch that is one EXECUTE of a procedure (not "exec (...)" of a string).
EXEC_RE = re.compile(r"^\s*exec(?:ute)?\s+(?!\()", re.IGNORECASE)

# decimal(38) needs more digits than the default 28; every thread starts from this context
decimal.DefaultContext.prec = 80
decimal.setcontext(decimal.Context(prec=80))

PROC_IDS = {1: "sp_cursor", 2: "sp_cursoropen", 3: "sp_cursorprepare", 4: "sp_cursorexecute",
            5: "sp_cursorprepexec", 6: "sp_cursorunprepare", 7: "sp_cursorfetch", 8: "sp_cursoroption",
            9: "sp_cursorclose", 10: "sp_executesql", 11: "sp_prepare", 12: "sp_execute",
            13: "sp_prepexec", 14: "sp_prepexecrpc", 15: "sp_unprepare"}

COLLATIONS = {
    "sql_latin1_general_cp1_ci_as": (b"\x09\x04\xd0\x00\x34", "cp1252"),
    "latin1_general_ci_as": (b"\x09\x04\xd0\x00\x00", "cp1252"),
    "japanese_ci_as": (b"\x11\x04\xd0\x00\x00", "cp932"),
}
DEFAULT_COLLATION = "sql_latin1_general_cp1_ci_as"
SERVER_NAME = "TDSTEST"


def b_varchar(s):
    e = s.encode("utf-16-le")
    return bytes([len(e) // 2]) + e


def us_varchar(s):
    e = s.encode("utf-16-le")
    return struct.pack("<H", len(e) // 2) + e


def done(token, status, count=0, curcmd=0):
    return struct.pack("<BHHQ", token, status, curcmd, max(count, 0))


def message_token(token, number, text, state=1, cls=0, line=1, proc=""):
    body = (struct.pack("<iBB", number, state & 0xFF, cls) + us_varchar(text) + b_varchar(SERVER_NAME)
            + b_varchar(proc) + struct.pack("<i", line))
    return bytes([token]) + struct.pack("<H", len(body)) + body


def envchange(kind, new, old):
    body = bytes([kind]) + new + old
    return bytes([TOK_ENVCHANGE]) + struct.pack("<H", len(body)) + body


def b_varbyte(b):
    return bytes([len(b)]) + b


# ---- values: fixture JSON to TDS and back ---------------------------------------------------

def plp(data):
    if data is None:
        return b"\xff" * 8
    out = struct.pack("<Q", len(data))
    if data:
        out += struct.pack("<I", len(data)) + data
    return out + b"\x00\x00\x00\x00"


def parse_binary(v):
    s = str(v)
    if s[:2].lower() == "0x":
        s = s[2:]
    return bytes.fromhex(s)


DATE_RE = re.compile(r"^\s*(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d{1,9}))?)?)?"
                     r"\s*(?:([+-])(\d{2}):?(\d{2})|Z)?\s*$")
TIME_RE = re.compile(r"^\s*(\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d{1,9}))?)?\s*$")


def parse_when(v):
    """(date, seconds since midnight as a Decimal, offset minutes or None)."""
    m = DATE_RE.match(str(v))
    if not m:
        raise ValueError("not a date: %r" % v)
    y, mo, d, h, mi, s, frac, sign, oh, om = m.groups()
    secs = decimal.Decimal(int(h or 0) * 3600 + int(mi or 0) * 60 + int(s or 0))
    if frac:
        secs += decimal.Decimal("0." + frac)
    off = None
    if sign:
        off = (int(oh) * 60 + int(om)) * (1 if sign == "+" else -1)
    return datetime.date(int(y), int(mo), int(d)), secs, off


def parse_time(v):
    m = TIME_RE.match(str(v))
    if not m:
        return parse_when(v)[1]
    h, mi, s, frac = m.groups()
    secs = decimal.Decimal(int(h) * 3600 + int(mi) * 60 + int(s or 0))
    if frac:
        secs += decimal.Decimal("0." + frac)
    return secs


def time_len(scale):
    return 3 if scale <= 2 else 4 if scale <= 4 else 5


def time_bytes(secs, scale):
    ticks = int((secs * (10 ** scale)).to_integral_value(decimal.ROUND_HALF_EVEN))
    return ticks.to_bytes(time_len(scale), "little")


def day_bytes(d):
    return (d - datetime.date(1, 1, 1)).days.to_bytes(3, "little")


def truthy(v):
    if isinstance(v, str):
        return v.strip().lower() in ("1", "true", "yes")
    return bool(v)


class Column:
    """One result column: its TYPE_INFO and how a fixture value is written."""

    def __init__(self, fixture_column):
        if not isinstance(fixture_column, dict):
            fixture_column = {"name": str(fixture_column)}
        self.name = fixture_column.get("name", "")
        self.type = fixture_column.get("type", "nvarchar").lower()
        self.nullable = fixture_column.get("nullable", True)
        self.identity = fixture_column.get("identity", False)
        size = fixture_column.get("size")
        self.max = size in ("max", -1) or (size == 0 and self.type in ("varchar", "nvarchar", "varbinary"))
        coll = str(fixture_column.get("collation", DEFAULT_COLLATION)).lower()
        self.collation, self.codepage = COLLATIONS.get(coll, COLLATIONS[DEFAULT_COLLATION])
        t = self.type
        self.scale = int(fixture_column.get("scale", 7 if t in ("time", "datetime2", "datetimeoffset") else 0))
        if t in ("decimal", "numeric"):
            self.precision = int(fixture_column.get("precision", 18))
            self.width = 5 if self.precision <= 9 else 9 if self.precision <= 19 else 13 if self.precision <= 28 else 17
        if t in ("sysname",):
            self.type, size = "nvarchar", 128
        if t in ("ntext",):
            self.type, self.max = "nvarchar", True
        if t in ("text",):
            self.type, self.max = "varchar", True
        if t in ("image",):
            self.type, self.max = "varbinary", True
        if t in ("timestamp", "rowversion"):
            self.type, size = "binary", 8
        defaults = {"nvarchar": 4000, "varchar": 8000, "varbinary": 8000, "nchar": 1, "char": 1, "binary": 1}
        self.size = int(size) if isinstance(size, int) and size > 0 else defaults.get(self.type, 0)
        self.typeinfo = self._typeinfo()
        self.encode = getattr(self, "_enc_" + self._kind())

    def _kind(self):
        t = self.type
        if t in ("tinyint", "smallint", "int", "bigint"):
            return "int"
        if t in ("varchar", "char", "nvarchar", "nchar", "varbinary", "binary", "xml") and (self.max or t == "xml"):
            return "plp"
        if t in ("varchar", "char"):
            return "char"
        if t in ("nvarchar", "nchar"):
            return "nchar"
        if t in ("varbinary", "binary"):
            return "binary"
        return {"bit": "bit", "float": "float", "real": "float", "decimal": "decimal", "numeric": "decimal",
                "money": "money", "smallmoney": "money", "date": "date", "time": "time",
                "datetime": "datetime", "smalldatetime": "datetime", "datetime2": "datetime2",
                "datetimeoffset": "datetimeoffset", "uniqueidentifier": "guid",
                "sql_variant": "variant"}.get(t, "nchar")

    def _typeinfo(self):
        t = self.type
        ints = {"tinyint": 1, "smallint": 2, "int": 4, "bigint": 8}
        if t in ints:
            self.n = ints[t]
            return bytes([0x26, self.n])
        if t == "bit":
            return b"\x68\x01"
        if t in ("float", "real"):
            self.n = 8 if t == "float" else 4
            return bytes([0x6D, self.n])
        if t in ("decimal", "numeric"):
            return bytes([0x6A if t == "decimal" else 0x6C, self.width, self.precision, self.scale])
        if t in ("money", "smallmoney"):
            self.n = 8 if t == "money" else 4
            return bytes([0x6E, self.n])
        if t == "date":
            return b"\x28"
        if t == "time":
            return bytes([0x29, self.scale])
        if t in ("datetime", "smalldatetime"):
            self.n = 8 if t == "datetime" else 4
            return bytes([0x6F, self.n])
        if t == "datetime2":
            return bytes([0x2A, self.scale])
        if t == "datetimeoffset":
            return bytes([0x2B, self.scale])
        if t == "uniqueidentifier":
            return b"\x24\x10"
        if t == "xml":
            return b"\xf1\x00"
        if t == "sql_variant":
            return b"\x62" + struct.pack("<I", 8016)
        if t in ("varbinary", "binary"):
            code = 0xA5 if t == "varbinary" else 0xAD
            return bytes([code]) + (b"\xff\xff" if self.max else struct.pack("<H", self.size))
        if t in ("varchar", "char"):
            code = 0xA7 if t == "varchar" else 0xAF
            return bytes([code]) + (b"\xff\xff" if self.max else struct.pack("<H", self.size)) + self.collation
        code = 0xE7 if t != "nchar" else 0xEF
        return bytes([code]) + (b"\xff\xff" if self.max else struct.pack("<H", self.size * 2)) + self.collation

    def metadata(self):
        flags = (0x01 if self.nullable else 0) | (0x10 if self.identity else 0) | 0x08
        return struct.pack("<IH", 0, flags) + self.typeinfo + b_varchar(self.name)

    # each takes a JSON value (None for NULL) and gives the ROW bytes
    def _enc_int(self, v):
        if v is None:
            return b"\x00"
        if type(v) is int:
            return bytes([self.n]) + v.to_bytes(self.n, "little", signed=self.n != 1)
        return bytes([self.n]) + int(decimal.Decimal(str(v))).to_bytes(self.n, "little", signed=self.n != 1)

    def _enc_bit(self, v):
        return b"\x00" if v is None else bytes([1, 1 if truthy(v) else 0])

    def _enc_float(self, v):
        if v is None:
            return b"\x00"
        return bytes([self.n]) + struct.pack("<d" if self.n == 8 else "<f", float(v))

    def _enc_decimal(self, v):
        if v is None:
            return b"\x00"
        n = int((decimal.Decimal(str(v)) * (10 ** self.scale)).to_integral_value(decimal.ROUND_HALF_UP))
        return bytes([self.width, 1 if n >= 0 else 0]) + abs(n).to_bytes(self.width - 1, "little")

    def _enc_money(self, v):
        if v is None:
            return b"\x00"
        n = int((decimal.Decimal(str(v)) * 10000).to_integral_value(decimal.ROUND_HALF_UP))
        if self.n == 4:
            return b"\x04" + struct.pack("<i", n)
        return b"\x08" + struct.pack("<iI", n >> 32, n & 0xFFFFFFFF)

    def _text(self, v):
        if isinstance(v, bool):
            return "1" if v else "0"
        return str(v)

    def _enc_char(self, v):
        if v is None:
            return b"\xff\xff"
        data = self._text(v).encode(self.codepage)
        if self.type == "char":
            data = data.ljust(self.size, b" ")
        return struct.pack("<H", len(data)) + data

    def _enc_nchar(self, v):
        if v is None:
            return b"\xff\xff"
        s = self._text(v)
        if self.type == "nchar":
            s = s.ljust(self.size)
        data = s.encode("utf-16-le")
        return struct.pack("<H", len(data)) + data

    def _enc_binary(self, v):
        if v is None:
            return b"\xff\xff"
        data = parse_binary(v)
        if self.type == "binary":
            data = data.ljust(self.size, b"\x00")
        return struct.pack("<H", len(data)) + data

    def _enc_plp(self, v):
        if v is None:
            return plp(None)
        if self.type in ("varbinary", "binary"):
            return plp(parse_binary(v))
        if self.type in ("varchar", "char"):
            return plp(self._text(v).encode(self.codepage))
        return plp(self._text(v).encode("utf-16-le"))

    def _enc_date(self, v):
        return b"\x00" if v is None else b"\x03" + day_bytes(parse_when(v)[0])

    def _enc_time(self, v):
        if v is None:
            return b"\x00"
        return bytes([time_len(self.scale)]) + time_bytes(parse_time(v), self.scale)

    def _enc_datetime(self, v):
        if v is None:
            return b"\x00"
        d, secs, _ = parse_when(v)
        days = (d - datetime.date(1900, 1, 1)).days
        if self.n == 4:
            return b"\x04" + struct.pack("<HH", days, int(secs // 60))
        ticks = int((secs * 300).to_integral_value(decimal.ROUND_HALF_UP))
        return b"\x08" + struct.pack("<iI", days, ticks)

    def _enc_datetime2(self, v):
        if v is None:
            return b"\x00"
        d, secs, _ = parse_when(v)
        return bytes([time_len(self.scale) + 3]) + time_bytes(secs, self.scale) + day_bytes(d)

    def _enc_datetimeoffset(self, v):
        if v is None:
            return b"\x00"
        d, secs, off = parse_when(v)
        off = off or 0
        # the value travels in UTC with its offset beside it
        utc = datetime.datetime.combine(d, datetime.time()) + datetime.timedelta(seconds=float(secs) - off * 60)
        usecs = secs - int(secs) + (utc.hour * 3600 + utc.minute * 60 + utc.second)
        return (bytes([time_len(self.scale) + 5]) + time_bytes(usecs, self.scale) + day_bytes(utc.date())
                + struct.pack("<h", off))

    def _enc_guid(self, v):
        return b"\x00" if v is None else b"\x10" + uuid.UUID(str(v)).bytes_le

    def _enc_variant(self, v):
        if v is None:
            return b"\x00\x00\x00\x00"
        if isinstance(v, dict):
            body = self._variant_body(str(v["type"]).lower(), v["value"])
        elif isinstance(v, bool):
            body = b"\x32\x00" + bytes([1 if v else 0])
        elif isinstance(v, int) and -2 ** 31 <= v < 2 ** 31:
            body = b"\x38\x00" + struct.pack("<i", v)
        elif isinstance(v, int):
            body = b"\x7f\x00" + struct.pack("<q", v)
        elif isinstance(v, float):
            body = b"\x3e\x00" + struct.pack("<d", v)
        else:
            data = str(v).encode("utf-16-le")
            body = b"\xe7\x07" + self.collation + struct.pack("<H", 8000) + data
        return struct.pack("<I", len(body)) + body

    def _variant_body(self, t, v):
        """A value of base type t as SQL Server puts it in a sql_variant: the type, the length
        of its properties, the properties and the value."""
        if t in ("tinyint", "smallint", "int", "bigint"):
            n, code = {"tinyint": (1, 0x30), "smallint": (2, 0x34), "int": (4, 0x38), "bigint": (8, 0x7F)}[t]
            return bytes([code, 0]) + int(v).to_bytes(n, "little", signed=t != "tinyint")
        if t in ("float", "real"):
            return (b"\x3e\x00" + struct.pack("<d", float(v))) if t == "float" else (b"\x3b\x00" + struct.pack("<f", float(v)))
        if t in ("decimal", "numeric"):
            d = decimal.Decimal(str(v))
            scale = max(0, -d.as_tuple().exponent)
            n = int((d * (10 ** scale)).to_integral_value())
            return (bytes([0x6A if t == "decimal" else 0x6C, 2, 38, scale, 1 if n >= 0 else 0])
                    + abs(n).to_bytes(16, "little"))
        if t in ("money", "smallmoney"):
            n = int((decimal.Decimal(str(v)) * 10000).to_integral_value(decimal.ROUND_HALF_UP))
            if t == "smallmoney":
                return b"\x7a\x00" + struct.pack("<i", n)
            return b"\x3c\x00" + struct.pack("<iI", n >> 32, n & 0xFFFFFFFF)
        if t in ("varbinary", "binary"):
            data = parse_binary(v)
            return bytes([0xA5 if t == "varbinary" else 0xAD, 2]) + struct.pack("<H", 8000) + data
        if t in ("varchar", "char"):
            data = str(v).encode(self.codepage)
            return bytes([0xA7 if t == "varchar" else 0xAF, 7]) + self.collation + struct.pack("<H", 8000) + data
        if t in ("nvarchar", "nchar"):
            data = str(v).encode("utf-16-le")
            return bytes([0xE7 if t == "nvarchar" else 0xEF, 7]) + self.collation + struct.pack("<H", 8000) + data
        if t in ("datetime", "smalldatetime"):
            d, secs, _ = parse_when(v)
            days = (d - datetime.date(1900, 1, 1)).days
            if t == "smalldatetime":
                return b"\x3a\x00" + struct.pack("<HH", days, int(secs // 60))
            return b"\x3d\x00" + struct.pack("<iI", days, int((secs * 300).to_integral_value(decimal.ROUND_HALF_UP)))
        if t == "date":
            return b"\x28\x00" + day_bytes(parse_when(v)[0])
        if t == "datetime2":
            d, secs, _ = parse_when(v)
            return b"\x2a\x01\x07" + time_bytes(secs, 7) + day_bytes(d)
        if t == "uniqueidentifier":
            return b"\x24\x00" + uuid.UUID(str(v)).bytes_le
        if t == "bit":
            return b"\x32\x00" + bytes([1 if truthy(v) else 0])
        raise ValueError("sql_variant of base type %s is not understood" % t)


def generated_value(col, template, i):
    if template is not None:
        return template.replace("{i}", str(i)) if isinstance(template, str) else template
    k = col._kind()
    if k == "int":
        return i % 256 if col.type == "tinyint" else i % 32768 if col.type == "smallint" else i
    if k == "bit":
        return i % 2
    if k == "float":
        return i + 0.5
    if k in ("decimal", "money"):
        return "%d.25" % i
    if k in ("date", "datetime", "datetime2", "datetimeoffset"):
        return (datetime.date(2024, 1, 1) + datetime.timedelta(days=i % 3650)).isoformat()
    if k == "time":
        return "%02d:%02d:%02d" % (i // 3600 % 24, i // 60 % 60, i % 60)
    if k == "guid":
        return str(uuid.UUID(int=i))
    if col.type in ("varbinary", "binary"):
        return "0x%08X" % i
    return "%s %d" % (col.name, i)


def cell_maker(col, template):
    """For generated rows: a function of the row number giving a cell's bytes, made once per
    column so that a million rows go out at the speed of the network, not of this script."""
    if isinstance(template, dict):
        value, every, null = cell_maker(col, template.get("value")), int(template["nullEvery"]), col.encode(None)
        return lambda i: null if i % every == 0 else value(i)
    if template is not None and not (isinstance(template, str) and "{i}" in template):
        fixed = col.encode(template)
        return lambda i: fixed
    k = col._kind()
    if template is None and k == "int":
        prefix, n, signed = bytes([col.n]), col.n, col.n != 1
        mod = {1: 256, 2: 32768}.get(n)
        if mod:
            return lambda i: prefix + (i % mod).to_bytes(n, "little", signed=signed)
        return lambda i: prefix + i.to_bytes(n, "little", signed=True)
    if template is None and k == "float":
        pack = struct.Struct("<d" if col.n == 8 else "<f").pack
        prefix = bytes([col.n])
        return lambda i: prefix + pack(i + 0.5)
    if template is None and k == "decimal" and col.scale >= 2:
        prefix, w = bytes([col.width, 1]), col.width - 1
        unit, frac = 10 ** col.scale, 25 * 10 ** (col.scale - 2)
        return lambda i: prefix + (i * unit + frac).to_bytes(w, "little")
    if isinstance(template, str) and k in ("char", "nchar") and col.type in ("varchar", "nvarchar"):
        codec = "utf-16-le" if k == "nchar" else col.codepage
        pre, post = (part.encode(codec) for part in template.split("{i}", 1))
        if "{i}" in template.split("{i}", 1)[1]:
            return lambda i: col.encode(template.replace("{i}", str(i)))
        length = struct.Struct("<H").pack
        def make(i):
            data = pre + str(i).encode(codec) + post
            return length(len(data)) + data
        return make
    return lambda i: col.encode(generated_value(col, template, i))


_generated_lock = threading.Lock()


def generated_rows(gen, cols):
    """The ROW tokens of a "generate" entry, made once and replayed on every later answer, so
    that the driver reads them at the speed of the wire rather than of this script (a fetch
    benchmark then measures the client, not the server). They come in chunks of whole rows:
    an attention is acknowledged only at a token's end, and a chunk's end is one."""
    with _generated_lock:
        chunks = gen.get("_replay")
        if chunks is None:
            templates = list(gen.get("values", []))
            templates += [None] * (len(cols) - len(templates))
            makers = [cell_maker(c, t) for c, t in zip(cols, templates)]
            row_tok = bytes([TOK_ROW])
            chunks, part, size = [], [], 0
            for i in range(1, int(gen.get("rows", 0)) + 1):
                row = row_tok + b"".join([m(i) for m in makers])
                part.append(row)
                size += len(row)
                if size >= 32768:
                    chunks.append(b"".join(part))
                    part, size = [], 0
            if part:
                chunks.append(b"".join(part))
            gen["_replay"] = chunks
    return chunks


# ---- values arriving in RPC parameters ----------------------------------------------------

class Reader:
    def __init__(self, data, pos=0):
        self.data, self.pos = data, pos

    def take(self, n):
        b = self.data[self.pos:self.pos + n]
        if len(b) < n:
            raise ValueError("request ends early")
        self.pos += n
        return b

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return struct.unpack("<H", self.take(2))[0]

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def b_varchar(self):
        return self.take(self.u8() * 2).decode("utf-16-le")

    def us_varchar(self):
        return self.take(self.u16() * 2).decode("utf-16-le")

    def left(self):
        return len(self.data) - self.pos


FIXED = {0x1F: ("null", 0), 0x30: ("tinyint", 1), 0x32: ("bit", 1), 0x34: ("smallint", 2), 0x38: ("int", 4),
         0x3A: ("smalldatetime", 4), 0x3B: ("real", 4), 0x3C: ("money", 8), 0x3D: ("datetime", 8),
         0x3E: ("float", 8), 0x7A: ("smallmoney", 4), 0x7F: ("bigint", 8)}


def read_typeinfo(r):
    code = r.u8()
    info = {"code": code}
    if code in FIXED:
        info["type"], info["len"] = FIXED[code]
    elif code in (0x24, 0x26, 0x68, 0x6D, 0x6E, 0x6F):
        info["len"] = r.u8()
        n = info["len"]
        info["type"] = {0x24: "uniqueidentifier", 0x68: "bit"}.get(code) or {
            0x26: {1: "tinyint", 2: "smallint", 4: "int", 8: "bigint"},
            0x6D: {4: "real", 8: "float"}, 0x6E: {4: "smallmoney", 8: "money"},
            0x6F: {4: "smalldatetime", 8: "datetime"}}[code].get(n, "int")
    elif code in (0x37, 0x3F, 0x6A, 0x6C):
        info["len"], info["precision"], info["scale"] = r.u8(), r.u8(), r.u8()
        info["type"] = "decimal" if code in (0x37, 0x6A) else "numeric"
    elif code == 0x28:
        info["type"] = "date"
    elif code in (0x29, 0x2A, 0x2B):
        info["scale"] = r.u8()
        info["type"] = {0x29: "time", 0x2A: "datetime2", 0x2B: "datetimeoffset"}[code]
    elif code in (0xA5, 0xA7, 0xAD, 0xAF, 0xE7, 0xEF):
        info["len"] = r.u16()
        info["type"] = {0xA5: "varbinary", 0xA7: "varchar", 0xAD: "binary", 0xAF: "char",
                        0xE7: "nvarchar", 0xEF: "nchar"}[code]
        if code in (0xA7, 0xAF, 0xE7, 0xEF):
            info["collation"] = r.take(5)
        info["plp"] = info["len"] == 0xFFFF
    elif code in (0x22, 0x23, 0x63):
        info["len"] = r.u32()
        info["type"] = {0x22: "image", 0x23: "text", 0x63: "ntext"}[code]
        if code != 0x22:
            info["collation"] = r.take(5)
    elif code == 0xF1:
        info["type"] = "xml"
        if r.u8():
            r.b_varchar()
            r.b_varchar()
            r.us_varchar()
        info["plp"] = True
    elif code == 0x62:
        info["type"] = "sql_variant"
        info["len"] = r.u32()
    else:
        raise ValueError("parameter type 0x%02X is not understood" % code)
    return info


def codepage_of(collation):
    lcid = int.from_bytes(collation[:4], "little") & 0xFFFFF if collation else 0
    return "cp932" if lcid == 0x411 else "cp1252"


def days_to_date(b):
    return datetime.date(1, 1, 1) + datetime.timedelta(days=int.from_bytes(b, "little"))


def day_text(b):
    """The ISO day of a date's three bytes; a count past 9999-12-31 (which SQL Server stores as a
    year it cannot show) as "day N", so that a test sees what arrived instead of a failed read."""
    n = int.from_bytes(b, "little")
    return days_to_date(b).isoformat() if n <= MAX_DAY else "day %d" % n


MAX_DAY = (datetime.date(9999, 12, 31) - datetime.date(1, 1, 1)).days


def ticks_text(ticks, scale):
    secs, frac = divmod(ticks, 10 ** scale)
    t = "%02d:%02d:%02d" % (secs // 3600, secs // 60 % 60, secs % 60)
    return t + ("." + str(frac).rjust(scale, "0") if scale else "")


def read_value(r, info):
    """A parameter value as JSON: numbers, strings, "0x.." for binary, ISO text for dates."""
    code, t = info["code"], info["type"]
    if info.get("plp"):
        total = struct.unpack("<Q", r.take(8))[0]
        if total == 0xFFFFFFFFFFFFFFFF:
            return None
        data = bytearray()
        while True:
            n = r.u32()
            if n == 0:
                break
            data += r.take(n)
        raw = bytes(data)
    elif code in FIXED:
        n = info["len"]
        raw = r.take(n)
        if code == 0x1F:
            return None
    elif code in (0xA5, 0xA7, 0xAD, 0xAF, 0xE7, 0xEF):
        n = r.u16()
        if n == 0xFFFF:
            return None
        raw = r.take(n)
    elif code in (0x22, 0x23, 0x63):
        n = r.u32()
        if n == 0xFFFFFFFF:
            return None
        raw = r.take(n)
    elif code == 0x62:
        n = r.u32()
        if n == 0:
            return None
        raw = r.take(n)
        sub = Reader(raw)
        base = sub.u8()
        props = sub.take(sub.u8())
        rest = raw[sub.pos:]
        if base in (0xE7, 0xEF):
            return rest.decode("utf-16-le")
        if base in (0xA7, 0xAF):
            return rest.decode(codepage_of(props[:5]))
        if base in FIXED:
            return read_value(Reader(rest), {"code": base, "type": FIXED[base][0], "len": FIXED[base][1]})
        return "0x" + rest.hex().upper()
    else:
        n = r.u8()
        if n == 0:
            return None
        raw = r.take(n)
    if t in ("tinyint", "smallint", "int", "bigint"):
        return int.from_bytes(raw, "little", signed=t != "tinyint")
    if t == "bit":
        return bool(raw[0])
    if t in ("real", "float"):
        return struct.unpack("<f" if len(raw) == 4 else "<d", raw)[0]
    if t in ("money", "smallmoney"):
        n = struct.unpack("<i", raw)[0] if len(raw) == 4 else (struct.unpack("<i", raw[:4])[0] << 32) | struct.unpack("<I", raw[4:])[0]
        return str(decimal.Decimal(n) / 10000)
    if t in ("decimal", "numeric"):
        n = int.from_bytes(raw[1:], "little") * (1 if raw[0] else -1)
        return str(decimal.Decimal(n).scaleb(-info["scale"]))
    if t in ("nvarchar", "nchar", "ntext", "xml"):
        return raw.decode("utf-16-le")
    if t in ("varchar", "char", "text"):
        return raw.decode(codepage_of(info.get("collation")))
    if t in ("varbinary", "binary", "image"):
        return "0x" + raw.hex().upper()
    if t == "uniqueidentifier":
        return str(uuid.UUID(bytes_le=raw)).upper()
    if t == "date":
        return day_text(raw)
    if t == "time":
        return ticks_text(int.from_bytes(raw, "little"), info["scale"])
    if t == "datetime2":
        tl = len(raw) - 3
        return day_text(raw[tl:]) + " " + ticks_text(int.from_bytes(raw[:tl], "little"), info["scale"])
    if t == "datetimeoffset":
        tl = len(raw) - 5
        off = struct.unpack("<h", raw[-2:])[0]
        if int.from_bytes(raw[tl:tl + 3], "little") > MAX_DAY:
            return day_text(raw[tl:tl + 3]) + " " + ticks_text(int.from_bytes(raw[:tl], "little"), info["scale"])
        utc = datetime.datetime.combine(days_to_date(raw[tl:tl + 3]), datetime.time())
        ticks = int.from_bytes(raw[:tl], "little")
        local = utc + datetime.timedelta(minutes=off, seconds=ticks // 10 ** info["scale"])
        frac = ticks % 10 ** info["scale"]
        text = local.strftime("%Y-%m-%d %H:%M:%S") + ("." + str(frac).rjust(info["scale"], "0") if info["scale"] else "")
        return text + " %s%02d:%02d" % ("+" if off >= 0 else "-", abs(off) // 60, abs(off) % 60)
    if t in ("datetime", "smalldatetime"):
        if len(raw) == 4:
            days, mins = struct.unpack("<HH", raw)
            secs = decimal.Decimal(mins * 60)
        else:
            days, ticks = struct.unpack("<iI", raw)
            secs = (decimal.Decimal(ticks) / 300).quantize(decimal.Decimal("0.001"))
        d = datetime.date(1900, 1, 1) + datetime.timedelta(days=days)
        whole = int(secs)
        return "%s %02d:%02d:%02d.%03d" % (d.isoformat(), whole // 3600, whole // 60 % 60, whole % 60,
                                            int((secs - whole) * 1000))
    return "0x" + raw.hex().upper()


def typeinfo_to_column(info, name):
    """A column description that writes values back in the type a parameter came in."""
    t = info["type"]
    column = {"name": name, "type": {"ntext": "nvarchar", "text": "varchar", "image": "varbinary",
                                     "null": "int"}.get(t, t)}
    if info.get("plp") or t in ("ntext", "text", "image"):
        column["size"] = "max"
    elif "len" in info and t in ("nvarchar", "nchar"):
        column["size"] = max(info["len"] // 2, 1)
    elif "len" in info and t in ("varchar", "char", "varbinary", "binary"):
        column["size"] = max(info["len"], 1)
    for k in ("precision", "scale"):
        if k in info:
            column[k] = info[k]
    return Column(column)


# ---- fixture text ---------------------------------------------------------------------------

def normalize(sql):
    return " ".join(sql.split())


def skip_quoted(s, i):
    c = s[i]
    if c in "'\"[":
        close = "]" if c == "[" else c
        j = i + 1
        while j < len(s):
            if s[j] == close:
                if j + 1 < len(s) and s[j + 1] == close:
                    j += 2
                    continue
                return j + 1
            j += 1
        return len(s)
    if s.startswith("--", i):
        j = s.find("\n", i)
        return len(s) if j < 0 else j
    if s.startswith("/*", i):
        depth, j = 1, i + 2
        while j < len(s) and depth:
            if s.startswith("/*", j):
                depth, j = depth + 1, j + 2
            elif s.startswith("*/", j):
                depth, j = depth - 1, j + 2
            else:
                j += 1
        return j
    return i


def is_name_char(c):
    return c.isalnum() or c in "_@#$"


def markers_to_driver(sql):
    """":NAME" markers become @P1, @P2, ... the way the ODBC driver numbers its "?" markers;
    gives the text, the distinct names and, for each marker, the index of its name."""
    out, names, marker_param, i = [], [], [], 0
    while i < len(sql):
        j = skip_quoted(sql, i)
        if j != i:
            out.append(sql[i:j])
            i = j
            continue
        c = sql[i]
        if c == ":" and sql.startswith("::", i):
            out.append("::")
            i += 2
            continue
        if c == ":" and i + 1 < len(sql) and is_name_char(sql[i + 1]):
            j = i + 1
            while j < len(sql) and is_name_char(sql[j]):
                j += 1
            name = sql[i + 1:j]
            low = [n.lower() for n in names]
            if name.lower() not in low:
                names.append(name)
            marker_param.append([n.lower() for n in names].index(name.lower()))
            out.append("@P%d" % len(marker_param))
            i = j
            continue
        out.append(c)
        i += 1
    return "".join(out), names, marker_param


def split_use_lines(sql):
    dbs, rest = [], sql
    while True:
        s = rest.lstrip()
        if s[:3].lower() != "use" or len(s) <= 3 or not s[3].isspace():
            break
        j = 3
        while j < len(s) and s[j].isspace() and s[j] != "\n":
            j += 1
        if j < len(s) and s[j] == "[":
            end = skip_quoted(s, j)
            db = s[j + 1:end - 1].replace("]]", "]")
            j = end
        else:
            start = j
            while j < len(s) and not s[j].isspace() and s[j] != ";":
                j += 1
            db = s[start:j]
        if not db:
            break
        while j < len(s) and (s[j] == ";" or (s[j].isspace() and s[j] != "\n")):
            j += 1
        dbs.append(db)
        rest = s[j:]
    return dbs, rest


def canon(v):
    """A value in a form both a fixture and a received parameter reduce to."""
    if v is None:
        return None
    if isinstance(v, bool):
        return "1" if v else "0"
    if isinstance(v, (int, float)):
        return format(decimal.Decimal(repr(v) if isinstance(v, float) else v).normalize(), "f")
    s = str(v)
    if s.lower() in ("true", "false"):
        return "1" if s.lower() == "true" else "0"
    if re.match(r"^\d{8}$", s) and isinstance(v, str):
        # A text date without separators, which SQL Server reads the same under every setting.
        try:
            return datetime.date(int(s[:4]), int(s[4:6]), int(s[6:])).isoformat()
        except ValueError:
            pass
    if re.match(r"^-?\d+(\.\d+)?$", s):
        return format(decimal.Decimal(s).normalize(), "f")
    m = DATE_RE.match(s)
    if m and len(s) >= 10:
        s = s.replace("T", " ")
        if "." in s:
            head, frac = s.split(".", 1)
            digits = re.match(r"\d*", frac).group(0)
            s = head + ("." + digits.rstrip("0") if digits.rstrip("0") else "") + frac[len(digits):]
        s = s.strip()
        if s.endswith(" 00:00:00"):
            s = s[:-9]
    return s


# ---- the fixture, shared by every connection ---------------------------------------------

class Fixture:
    def __init__(self, path, record_path):
        with open(path, encoding="utf-8") as f:
            self.doc = json.load(f)
        self.entries = []
        for e in self.doc.get("statements", []):
            if "sql" not in e:
                continue   # a query id never reaches a server: such entries are the scripted session's
            dbs, rest = split_use_lines(e["sql"])
            text, names, marker_param = markers_to_driver(rest)
            self.entries.append({"e": e, "dbs": dbs, "plain": normalize(rest), "driver": normalize(text),
                                 "names": names, "markers": marker_param, "used": False})
        self.lock = threading.Lock()
        self.sessions = 0
        self.sockets = {}   # session number -> its client connection, while it lasts
        self.record_file = open(record_path, "a", encoding="utf-8") if record_path else None
        v = str(self.doc.get("server", {}).get("version", "16.00.1000")).split(".")
        self.version = [int(x) if x.isdigit() else 0 for x in (v + ["0", "0", "0"])[:3]]

    def record(self, obj):
        if self.record_file:
            with self.lock:
                self.record_file.write(json.dumps(obj, ensure_ascii=False) + "\n")
                self.record_file.flush()

    def match(self, text, params, database, peek=False):
        """The entry answering a statement: its text with @Pn markers (or plain) and the
        values of those markers in order. `peek` leaves an entry answering "once" unused."""
        want = normalize(text)
        with self.lock:
            for ent in self.entries:
                if ent["used"]:
                    continue
                if want != ent["driver"] and want != ent["plain"]:
                    continue
                e = ent["e"]
                db = e.get("database") or (ent["dbs"][-1] if ent["dbs"] else "")
                if db and db.lower() != database.lower():
                    continue
                if "params" in e:
                    fixture_params = e["params"]
                    if want == ent["plain"] and want != ent["driver"]:
                        got = []   # the text went without markers
                    else:
                        got = [None] * len(ent["names"])
                        for m, idx in enumerate(ent["markers"]):
                            if m < len(params):
                                got[idx] = params[m]
                    if len(got) != len(fixture_params) or any(canon(a) != canon(b) for a, b in zip(got, fixture_params)):
                        continue
                if e.get("once") and not peek:
                    ent["used"] = True
                return ent
        return None


# ---- one client connection ------------------------------------------------------------------

class Attention(Exception):
    pass


class Closed(Exception):
    pass


class Session:
    def __init__(self, sock, fixture):
        self.sock = sock
        self.fx = fixture
        with fixture.lock:
            fixture.sessions += 1
            self.number = fixture.sessions
            fixture.sockets[self.number] = sock
        self.packet_size = 4096
        self.database = fixture.doc.get("database", "master")
        self.trancount = 0
        self.implicit = False
        self.nocount = False     # SET NOCOUNT ON: no statement's DONE carries its count
        self.tran_id = 0
        self.pending = []        # packets read while a response was going out
        self.attention_after = False   # an attention to acknowledge once the reply is complete
        self.out = bytearray()
        self.held = None         # the last DONE-kind token: MORE is set once something follows
        # Token ends in the reply stream (absolute offsets) and the bytes sent so far: an
        # attention is acknowledged only after the token being sent is complete, since the
        # driver reads on token by token until the acknowledgement.
        self.ends = collections.deque()
        self.written = 0
        self.sent = 0
        self.return_status = 0
        self.prepared = {}       # handle -> (statement text, parameter declarations)
        self.next_handle = 1
        self.hold_end = None     # "holdNextEnd" of the last entry that armed it

    # ---- packets
    def recv_exact(self, n):
        buf = bytearray()
        while len(buf) < n:
            chunk = self.sock.recv(n - len(buf))
            if not chunk:
                raise Closed()
            buf += chunk
        return bytes(buf)

    def read_packet(self):
        head = self.recv_exact(8)
        kind, status, length = head[0], head[1], struct.unpack(">H", head[2:4])[0]
        return kind, status, self.recv_exact(length - 8)

    def read_message(self):
        if self.pending:
            return self.pending.pop(0)
        kind, status, data = self.read_packet()
        while not status & 0x01:
            _, status, more = self.read_packet()
            data += more
        return kind, data

    def check_attention(self, wait=0.0):
        """Reads an attention that arrived; raises Attention when one did."""
        while True:
            r, _, _ = select.select([self.sock], [], [], wait)
            if not r:
                return
            kind, status, data = self.read_packet()
            if kind == PKT_ATTENTION:
                raise Attention()
            while not status & 0x01:
                _, status, more = self.read_packet()
                data += more
            self.pending.append((kind, data))
            wait = 0

    def add(self, token):
        self.out += token
        self.written += len(token)
        self.ends.append(self.written)

    def send_packets(self, final):
        size = self.packet_size - 8
        if final and self.held is not None:
            self.add(self.held)
            self.held = None
        while len(self.out) >= size or final:
            chunk = bytes(self.out[:size])
            del self.out[:size]
            self.sent += len(chunk)
            while self.ends and self.ends[0] <= self.sent:
                self.ends.popleft()
            last = final and not self.out
            head = struct.pack(">BBHHBB", PKT_REPLY, 1 if last else 0, len(chunk) + 8, 0, 1, 0)
            self.sock.sendall(head + chunk)
            if last:
                return
            if not final:
                self.check_attention()

    def hold_attention(self, hold):
        """Holds an attention a fixture entry ignores: for `hold` ms, or (true) until the client goes."""
        if hold is None or hold is False:
            return
        if hold is True:
            self.fx.record({"kind": "attention"})
            while self.sock.recv(4096):
                pass
            raise Closed()
        time.sleep(float(hold) / 1000)

    def hold_transaction_end(self):
        """Holds the commit or rollback an entry's "holdNextEnd" armed before it is carried out."""
        hold, self.hold_end = self.hold_end, None
        if hold is None or hold is False:
            return
        self.fx.record({"kind": "held", "what": "transaction end"})
        if hold is True:
            while self.sock.recv(4096):
                pass
            raise Closed()
        time.sleep(float(hold) / 1000)

    def acknowledge_attention(self):
        """Ends the reply after the token being sent, with a DONE that carries the attention bit."""
        rest = self.ends[0] - self.sent if self.ends else 0
        tail = bytes(self.out[:rest])
        self.out = bytearray()
        self.ends.clear()
        self.held = None
        self.add(tail + done(TOK_DONE, DONE_ATTN))
        self.send_packets(True)

    def emit(self, token):
        if self.held is not None:
            held, self.held = self.held, None
            self.add(held[:1] + struct.pack("<H", struct.unpack("<H", held[1:3])[0] | DONE_MORE) + held[3:])
        if token:
            self.add(token)
        if len(self.out) >= self.packet_size * 4:
            self.send_packets(False)

    # ---- login
    def prelogin(self, data):
        version = bytes(self.fx.version[:2]) + struct.pack(">H", self.fx.version[2]) + b"\x00\x00"
        opts = [(0, version), (1, b"\x02"), (2, b"\x00"), (3, b"\x00\x00\x00\x00"), (4, b"\x00")]
        head_len = 5 * len(opts) + 1
        head, body = bytearray(), bytearray()
        for tag, value in opts:
            head += struct.pack(">BHH", tag, head_len + len(body), len(value))
            body += value
        self.add(bytes(head) + b"\xff" + bytes(body))
        self.send_packets(True)

    def login(self, data):
        r = Reader(data)
        length, tds, packet_size, prog_ver, pid, conn_id = struct.unpack("<IIIIII", r.take(24))
        flags1, flags2, type_flags, flags3 = r.take(4)
        tz, lcid = struct.unpack("<iI", r.take(8))

        def field():
            off, n = struct.unpack("<HH", r.take(4))
            return data[off:off + n * 2]

        host, user, pw, app, server, _ext, library, language, database = (field() for _ in range(9))
        client_id = r.take(6)
        pw = bytes(((b ^ 0xA5) >> 4 | ((b ^ 0xA5) & 0x0F) << 4) for b in pw)
        dec = lambda b: b.decode("utf-16-le", "replace")
        rec = {"kind": "login", "host": dec(host), "user": dec(user), "password": dec(pw), "app": dec(app),
               "server": dec(server), "library": dec(library), "language": dec(language),
               "database": dec(database), "tdsVersion": "%08X" % tds,
               "packetSize": packet_size, "clientProgVersion": prog_ver, "clientPid": pid, "connectionId": conn_id,
               "optionFlags1": flags1, "optionFlags2": flags2, "typeFlags": type_flags, "optionFlags3": flags3,
               "timeZone": tz, "lcid": lcid, "clientId": client_id.hex()}
        self.fx.record(rec)
        conf = self.fx.doc.get("login", {})
        if tds < 0x72000000:
            # before 7.2 requests have no headers and counts are narrower: not served here
            self.emit(message_token(TOK_ERROR, 50000, "TDS version %08X is not served; use 7.2 or later" % tds, 1, 16))
            self.emit_done(TOK_DONE, DONE_ERROR)
            self.send_packets(True)
            return False
        refused = conf.get("fail") or ("user" in conf and conf["user"] != rec["user"]) or (
            "password" in conf and conf["password"] != rec["password"])
        if refused:
            self.emit(message_token(TOK_ERROR, 18456, "Login failed for user '%s'." % rec["user"], 1, 14, 1))
            self.emit_done(TOK_DONE, DONE_ERROR)
            self.send_packets(True)
            return False
        if packet_size >= 512:
            self.packet_size = min(packet_size, 32767)
        old_db = "master"
        if rec["database"]:
            self.database = rec["database"]
        self.emit(envchange(1, b_varchar(self.database), b_varchar(old_db)))
        self.emit(message_token(TOK_INFO, 5701, "Changed database context to '%s'." % self.database, 2, 0, 1))
        self.emit(envchange(7, b_varbyte(COLLATIONS[DEFAULT_COLLATION][0]), b"\x00"))
        self.emit(envchange(2, b_varchar("us_english"), b_varchar("")))
        self.emit(message_token(TOK_INFO, 5703, "Changed language setting to us_english.", 1, 0, 1))
        major, minor, build = self.fx.version
        ack = bytes([1]) + struct.pack(">I", min(tds, 0x74000004)) + b_varchar("Microsoft SQL Server") + bytes(
            [major, minor, build >> 8 & 0xFF, build & 0xFF])
        self.emit(bytes([TOK_LOGINACK]) + struct.pack("<H", len(ack)) + ack)
        self.emit(envchange(4, b_varchar(str(self.packet_size)), b_varchar("4096")))
        self.emit_done(TOK_DONE, 0)
        self.send_packets(True)
        return True

    # ---- requests
    def all_headers(self, r):
        total = r.u32()
        r.pos += total - 4

    def serve(self):
        kind, data = self.read_message()
        if kind == PKT_PRELOGIN:
            self.prelogin(data)
            kind, data = self.read_message()
        if kind != PKT_LOGIN7 or not self.login(data):
            return
        while True:
            kind, data = self.read_message()
            try:
                if kind == PKT_BATCH:
                    r = Reader(data)
                    self.all_headers(r)
                    self.batch(data[r.pos:].decode("utf-16-le"))
                elif kind == PKT_RPC:
                    self.rpcs(data)
                elif kind == PKT_TM:
                    self.tm(data)
                elif kind == PKT_ATTENTION:
                    raise Attention()
                else:
                    self.fx.record({"kind": "unexpected", "text": "packet type %d" % kind})
                    self.emit(message_token(TOK_ERROR, 50000, "packet type %d is not served" % kind, 1, 16))
                    self.emit_done(TOK_DONE, DONE_ERROR)
                if self.attention_after:
                    self.attention_after = False
                    self.fx.record({"kind": "attention"})
                    self.emit(done(TOK_DONE, DONE_ATTN))
                self.send_packets(True)
            except Attention:
                self.fx.record({"kind": "attention"})
                self.pending = [p for p in self.pending if p[0] != PKT_ATTENTION]
                self.acknowledge_attention()

    # ---- transactions the layer and the driver run themselves
    def begin(self):
        self.trancount += 1
        if self.trancount == 1:
            self.tran_id += 1
            self.emit(envchange(8, b_varbyte(struct.pack("<Q", self.tran_id)), b"\x00"))
            self.fx.record({"kind": "tran", "event": "begin"})

    def end(self, commit):
        """Ends every level (a rollback); a commit ends one, as COMMIT does in nested levels."""
        if self.trancount == 0:
            return False
        if commit and self.trancount > 1:
            self.trancount -= 1
            self.fx.record({"kind": "tran", "event": "commit level"})
            return True
        self.trancount = 0
        self.emit(envchange(9 if commit else 10, b"\x00", b_varbyte(struct.pack("<Q", self.tran_id))))
        self.fx.record({"kind": "tran", "event": "commit" if commit else "rollback"})
        return True

    def tm(self, data):
        r = Reader(data)
        self.all_headers(r)
        req = r.u16()
        if req == 5:        # begin
            r.u8()
            self.fx.record({"kind": "tm", "request": "begin"})
            self.begin()
        elif req in (7, 8):  # commit, rollback
            name = r.b_varchar() if r.left() else ""
            again = r.u8() & 1 if r.left() else 0
            self.fx.record({"kind": "tm", "request": "commit" if req == 7 else "rollback", "name": name,
                            "beginAgain": bool(again)})
            if name and req == 8:
                self.fx.record({"kind": "tran", "event": "rollback to " + name})
            elif req == 8 and self.fx.doc.get("refuseRollback"):
                # a rollback the server could not carry out: the transaction stays as it was
                self.error(self.fx.doc["refuseRollback"], TOK_DONE)
                self.fx.record({"kind": "tran", "event": "rollback refused"})
                return
            elif self.trancount == 0:
                # as SQL Server: nothing to end, and nothing begun again
                self.error({"number": 3902 if req == 7 else 3903,
                            "message": "The %s TRANSACTION request has no corresponding BEGIN TRANSACTION."
                            % ("COMMIT" if req == 7 else "ROLLBACK")}, TOK_DONE)
                self.fx.record({"kind": "tran", "event": "none to " + ("commit" if req == 7 else "roll back")})
                return
            else:
                # A commit request ends one level, as COMMIT does; a rollback request every level.
                self.hold_transaction_end()
                self.end(req == 7)
                if again:
                    self.begin()
        elif req == 9:
            name = r.b_varchar()
            self.fx.record({"kind": "tm", "request": "save", "name": name})
            self.fx.record({"kind": "tran", "event": "save " + name})
        else:
            self.fx.record({"kind": "tm", "request": str(req)})
        self.emit_done(TOK_DONE, 0)

    TRAN_RE = re.compile(r"^(?:if @@trancount ([=>]) 0 )?(begin|commit|rollback|save)(?: (?:tran|transaction|work)\b)?(?: (\w+))?$")
    WHILE_COMMIT_RE = re.compile(r"^while @@trancount > (\d+) commit(?: tran| transaction)?$")

    DEFAULTS = {"select @@spid": ("spid", "smallint"), "select @@trancount": ("", "int"),
                "select @@servername": ("", "nvarchar"), "select db_name()": ("", "nvarchar"),
                "select @@language": ("", "nvarchar"), "select @@textsize": ("", "int")}

    def builtin(self, stmt, done_token, run=True):
        """Answers what the driver and the layer send on their own; False when not one of them."""
        s = normalize(stmt).rstrip(";").strip().lower()
        is_set = s.startswith("set ") and not re.search(r"\b(select|insert|update|delete|exec|execute)\b", s)
        known = (not s or is_set or s == "if @@trancount = 0 select top 0 1 as x from sysobjects"
                 or self.TRAN_RE.match(s) or self.WHILE_COMMIT_RE.match(s) or s in self.DEFAULTS
                 or s == "select @@trancount, xact_state()")
        if not run or not known:
            return bool(known)
        if not s:
            return True
        if is_set:
            m = re.search(r"\bimplicit_transactions (on|off)\b", s)
            if m:
                self.implicit = m.group(1) == "on"
                self.fx.record({"kind": "tran", "event": "implicit " + m.group(1)})
            m = re.search(r"\bnocount (on|off)\b", s)
            if m:
                self.nocount = m.group(1) == "on"
            self.emit_done(done_token, DONE_MORE)
            return True
        if s == "if @@trancount = 0 select top 0 1 as x from sysobjects":
            if self.trancount == 0:
                self.begin()
                col = Column({"name": "x", "type": "int", "nullable": False})
                self.emit(bytes([TOK_COLMETADATA]) + struct.pack("<H", 1) + col.metadata())
                self.emit_done(done_token, DONE_MORE | DONE_COUNT, 0, 0xC1)
            else:
                self.emit_done(done_token, DONE_MORE)
            return True
        m = self.WHILE_COMMIT_RE.match(s)
        if m:
            if self.trancount > int(m.group(1)):
                self.hold_transaction_end()
            while self.trancount > int(m.group(1)):
                self.end(True)
            self.emit_done(done_token, DONE_MORE)
            return True
        if s == "select @@trancount, xact_state()":
            cols = [Column({"name": "", "type": "int"}), Column({"name": "", "type": "smallint"})]
            self.emit(bytes([TOK_COLMETADATA]) + struct.pack("<H", 2) + b"".join(c.metadata() for c in cols))
            self.emit(bytes([TOK_ROW]) + cols[0].encode(self.trancount)
                      + cols[1].encode(1 if self.trancount else 0))
            self.emit_done(done_token, DONE_MORE | DONE_COUNT, 1, 0xC1)
            return True
        m = self.TRAN_RE.match(s)
        if m:
            cond, verb, name = m.groups()
            if cond == "=" and self.trancount != 0 or cond == ">" and self.trancount == 0:
                pass
            elif verb == "begin":
                self.begin()
            elif verb == "save" and self.trancount == 0:
                self.error({"number": 628, "message": "Cannot issue SAVE TRANSACTION when there is no active transaction."},
                           done_token)
                return True
            elif verb == "save":
                self.fx.record({"kind": "tran", "event": "save " + (name or "")})
            elif verb == "rollback" and name and name not in ("tran", "transaction", "work"):
                self.fx.record({"kind": "tran", "event": "rollback to " + name})
            else:
                if self.trancount > 0:
                    self.hold_transaction_end()
                self.end(verb == "commit")
            self.emit_done(done_token, DONE_MORE)
            return True
        if s in self.DEFAULTS:
            name, typ = self.DEFAULTS[s]
            value = {"select @@spid": 51, "select @@trancount": self.trancount, "select @@servername": SERVER_NAME,
                     "select db_name()": self.database, "select @@language": "us_english",
                     "select @@textsize": 2147483647}[s]
            col = Column({"name": name, "type": typ})
            self.emit(bytes([TOK_COLMETADATA]) + struct.pack("<H", 1) + col.metadata())
            self.emit(bytes([TOK_ROW]) + col.encode(value))
            self.emit_done(done_token, DONE_MORE | DONE_COUNT, 1, 0xC1)
            return True
        return False

    def use_lines(self, text):
        dbs, rest = split_use_lines(text)
        for db in dbs:
            old, self.database = self.database, db
            self.emit(envchange(1, b_varchar(db), b_varchar(old)))
            self.emit(message_token(TOK_INFO, 5701, "Changed database context to '%s'." % db, 1, 0, 1))
        return rest

    def batch(self, text):
        self.fx.record({"kind": "batch", "sql": text, "database": self.database, "trancount": self.trancount,
                        "session": self.number})
        rest = self.use_lines(text)
        if self.answer(rest, [], TOK_DONE, proc=bool(EXEC_RE.match(rest))):
            self.finish(TOK_DONEPROC)
        else:
            self.finish(TOK_DONE)

    def emit_done(self, token, status, count=0, curcmd=0):
        self.emit(b"")
        if self.nocount:
            status &= ~DONE_COUNT
        self.held = done(token, status & ~DONE_MORE, count, curcmd)

    def finish(self, token):
        """Ends the reply: the last DONE-kind token goes out without MORE."""
        if self.held is None or self.held[0] != token:
            self.emit_done(token, 0)

    def statements_of(self, text):
        # The layer's savepoint batch is two statements on two lines.
        return [p for p in re.split(r";\s*\n|\n", text) if p.strip()] if ";" in text or "\n" in text else [text]

    def answer(self, text, params, inner_done, rpc_outputs=None, proc=False):
        """Answers one statement (a batch's text or an RPC's statement) from the fixture.
        With `proc` the statement is a batch's EXECUTE of a procedure: its statements end with
        DONEINPROC and the call with the return status and a DONEPROC, as SQL Server answers
        it; returns True when it was answered that way."""
        if not normalize(text):
            return False
        ent = self.fx.match(text, params, self.database)
        if ent is None:
            parts = self.statements_of(text) if not params else [text]
            if all(self.builtin(p, inner_done, run=False) for p in parts):
                for p in parts:
                    self.builtin(p, inner_done)
                return
            self.unexpected(text, params, inner_done)
            return False
        e = ent["e"]
        self.return_status = int(e.get("returnStatus", 0))
        if proc:
            self.answer_entry(ent, params, TOK_DONEINPROC, rpc_outputs)
            self.emit(bytes([TOK_RETURNSTATUS]) + struct.pack("<i", self.return_status))
            self.emit_done(TOK_DONEPROC, 0)
            return True
        self.answer_entry(ent, params, inner_done, rpc_outputs)
        return False

    def answer_entry(self, ent, params, inner_done, rpc_outputs):
        e = ent["e"]
        if "holdNextEnd" in e:
            self.hold_end = e["holdNextEnd"]
        drop = e.get("dropConnection")
        if drop is True:
            # the network or the server went away mid-request: the client reads no answer
            raise Closed()
        if isinstance(drop, int) and not isinstance(drop, bool):
            # another session's connection ends while it is idle: its thread wakes to the end
            with self.fx.lock:
                victim = self.fx.sockets.get(drop)
            if victim is not None:
                try:
                    victim.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
        if self.implicit and self.trancount == 0:
            self.begin()
        if "trancount" in e:
            # the batch's own BEGIN TRAN, COMMIT or ROLLBACK, which the fixture cannot run
            target = int(e["trancount"])
            while self.trancount < target:
                self.begin()
            if target < self.trancount:
                if target == 0:
                    self.end(False)
                else:
                    self.trancount = target
        if e.get("delay"):
            end = time.monotonic() + float(e["delay"])
            while True:
                left = end - time.monotonic()
                if left <= 0:
                    break
                try:
                    self.check_attention(left)
                except Attention:
                    self.hold_attention(e.get("ignoreAttention"))
                    if not e.get("finishBeforeAttention"):
                        raise
                    self.attention_after = True
                    break
        for m in e.get("messages", []):
            self.message(m)
        if "error" in e:
            self.error(e["error"], inner_done)
            return
        # A trigger the statement fires answers from inside it, before the batch's own results.
        for res in e.get("triggerResults", []):
            self.result_set(res, TOK_DONEINPROC)
        results = e["results"] if "results" in e else [e]
        for res in results:
            if "error" in res and "columns" not in res:
                self.error(res["error"], inner_done)
                continue
            if res is not e:
                for m in res.get("messages", []):
                    self.message(m)
            if "columns" in res:
                self.result_set(res, inner_done)
            elif "rowsAffected" in res:
                n = int(res["rowsAffected"])
                self.emit_done(inner_done, DONE_MORE | (DONE_COUNT if n >= 0 else 0), n)
            elif res is e:
                self.emit_done(inner_done, DONE_MORE)
        if rpc_outputs is not None:
            outs = {k.lower(): v for k, v in e.get("outputs", {}).items()}
            for idx, name in enumerate(ent["names"]):
                if name.lower() in outs:
                    for m, pidx in enumerate(ent["markers"]):
                        if pidx == idx:
                            rpc_outputs[m] = outs[name.lower()]

    def result_set(self, res, done_token):
        cols = [Column(c) for c in res["columns"]]
        self.emit(bytes([TOK_COLMETADATA]) + struct.pack("<H", len(cols)) + b"".join(c.metadata() for c in cols))
        encoders = [c.encode for c in cols]
        count = 0
        gen = res.get("generate")
        if gen:
            count = int(gen.get("rows", 0))
            for chunk in generated_rows(gen, cols):
                self.add(chunk)
                if len(self.out) >= self.packet_size * 8:
                    self.send_packets(False)
        for row in res.get("rows", []):
            self.emit(bytes([TOK_ROW]) + b"".join(enc(row[k] if k < len(row) else None) for k, enc in enumerate(encoders)))
            count += 1
        if "error" in res:
            self.error(res["error"], done_token)
            return
        self.emit_done(done_token, DONE_MORE | DONE_COUNT, count, 0xC1)

    def message(self, m):
        if isinstance(m, str):
            m = {"message": m}
        cls = int(m.get("class", 0))
        self.emit(message_token(TOK_INFO if cls <= 10 else TOK_ERROR, int(m.get("number", 0)), m.get("message", ""),
                                int(m.get("tdsState", m.get("state", 1) if isinstance(m.get("state", 1), int) else 1)),
                                cls, int(m.get("line", 1)), m.get("procedure", "")))

    def error(self, err, done_token):
        state = err.get("tdsState", err.get("state") if isinstance(err.get("state"), int) else 1)
        self.emit(message_token(TOK_ERROR, int(err.get("number", 50000)), err.get("message", ""), int(state),
                                int(err.get("class", 16)), int(err.get("line", 1)), err.get("procedure", "")))
        if err.get("endsTransaction"):
            self.end(False)
        self.emit_done(done_token, DONE_MORE | DONE_ERROR)

    def unexpected(self, text, params, done_token):
        msg = "unexpected statement in database %s:\n%s" % (self.database, text)
        if params:
            msg += "\nparams: " + ", ".join("@P%d=%s" % (i + 1, "null" if p is None else p) for i, p in enumerate(params))
        self.fx.record({"kind": "unexpected", "text": msg})
        self.emit(message_token(TOK_ERROR, 50000, msg[:4000], 1, 16, 1))
        self.emit_done(done_token, DONE_MORE | DONE_ERROR)

    # ---- remote procedure calls
    def rpcs(self, data):
        r = Reader(data)
        self.all_headers(r)
        calls = []
        while r.left():
            n = r.u16()
            name = PROC_IDS.get(r.u16(), "proc") if n == 0xFFFF else r.take(n * 2).decode("utf-16-le")
            r.u16()   # option flags
            params = []
            while r.left() and r.data[r.pos] not in (0x80, 0xFF):
                pname = r.b_varchar()
                status = r.u8()
                info = read_typeinfo(r)
                params.append({"name": pname, "output": bool(status & 1), "info": info, "value": read_value(r, info)})
            calls.append((name, params))
            if r.left():
                r.u8()   # batch separator
        for name, params in calls:
            self.rpc(name, params)   # the DONEPROC of every call but the last gets MORE when the next one starts

    def rpc(self, name, params):
        self.fx.record({"kind": "rpc", "proc": name, "database": self.database, "trancount": self.trancount,
                        "session": self.number, "sql": self.rpc_text(name, params),
                        "params": [{"name": p["name"], "type": p["info"]["type"], "output": p["output"],
                                    "value": p["value"]} for p in params]})
        lname = name.lower()
        outputs = {}
        self.return_status = 0
        ret_values = []   # (ordinal, param) to send back
        if lname == "sp_executesql":
            text = params[0]["value"] if params else ""
            args = params[2:]
            rest = self.use_lines(text or "")
            if self.output_not_declared(params[1]["value"] if len(params) > 1 else "", args):
                ret_values, values = [], {}
            else:
                # A SET inside the statement lasts until it returns, as in a procedure.
                nocount = self.nocount
                self.answer(rest, [a["value"] for a in args], TOK_DONEINPROC, outputs)
                self.nocount = nocount
                ret_values = [(i + 2, a) for i, a in enumerate(args) if a["output"]]
                values = {i + 2: outputs.get(i) for i in range(len(args))}
        elif lname in ("sp_prepare", "sp_prepexec"):
            handle = self.next_handle
            self.next_handle += 1
            decl, text = (params[1]["value"] or ""), (params[2]["value"] or "")
            self.prepared[handle] = text
            values = {0: handle}
            ret_values = [(0, params[0])]
            if lname == "sp_prepexec" and not self.output_not_declared(decl, params[3:]):
                args = params[3:]
                rest = self.use_lines(text)
                self.answer(rest, [a["value"] for a in args], TOK_DONEINPROC, outputs)
                ret_values += [(i + 3, a) for i, a in enumerate(args) if a["output"]]
                values.update({i + 3: outputs.get(i) for i in range(len(args))})
        elif lname == "sp_execute":
            handle = params[0]["value"] if params else None
            text = self.prepared.get(handle)
            args = params[1:]
            if text is None:
                self.unexpected("sp_execute of unknown handle %s" % handle, [], TOK_DONEINPROC)
            else:
                self.answer(text, [a["value"] for a in args], TOK_DONEINPROC, outputs)
            ret_values = [(i + 1, a) for i, a in enumerate(args) if a["output"]]
            values = {i + 1: outputs.get(i) for i in range(len(args))}
        elif lname == "sp_pkeys":
            self.primary_keys(params)
            values = {}
        elif lname == "sp_unprepare":
            self.prepared.pop(params[0]["value"] if params else None, None)
            values = {}
        else:
            # A stored procedure called by name: answered by an entry written as the ODBC call
            # with a return value, "{:RET = call NAME(:A, :B)}", as the call without one,
            # "{call NAME(:A, :B)}", or as "exec NAME :A, :B output". In the first the return
            # value is the output of the entry's first marker (or its "returnStatus").
            values_in = [p["value"] for p in params]
            forms = [("{@P1 = call %s(%s)}" % (name, ", ".join("@P%d" % (i + 2) for i in range(len(params)))), 1),
                     ("{call %s(%s)}" % (name, ", ".join("@P%d" % (i + 1) for i in range(len(params)))), 0),
                     (("exec " + name + " " + ", ".join("@P%d" % (i + 1) + (" output" if p["output"] else "")
                                                         for i, p in enumerate(params))).strip(), 0)]
            text, shift = next(((t, k) for t, k in forms
                                if self.fx.match(t, [None] * k + values_in, self.database, peek=True)), forms[-1])
            self.answer(text, [None] * shift + values_in, TOK_DONEINPROC, outputs)
            if shift and outputs.get(0) is not None:
                self.return_status = int(outputs[0])
            ret_values = [(i, p) for i, p in enumerate(params) if p["output"]]
            values = {i: outputs.get(i + shift) for i in range(len(params))}
        self.emit(bytes([TOK_RETURNSTATUS]) + struct.pack("<i", self.return_status))
        for ordinal, p in ret_values:
            col = typeinfo_to_column(p["info"], p["name"])
            body = (struct.pack("<H", ordinal) + b_varchar(p["name"]) + b"\x01" + struct.pack("<IH", 0, 0x01)
                    + col.typeinfo + col.encode(values.get(ordinal)))
            self.emit(bytes([TOK_RETURNVALUE]) + body)
        self.emit_done(TOK_DONEPROC, 0)

    def output_not_declared(self, declarations, args):
        """SQL Server refuses an argument passed for output whose formal parameter in the
        declarations is not OUTPUT (error 8162) and runs nothing."""
        formal, depth, part = {}, 0, ""
        for ch in (declarations or "") + ",":
            depth += ch == "("
            depth -= ch == ")"
            if ch == "," and depth == 0:
                words = part.split()
                if words:
                    formal[words[0].lower()] = (words[0], words[-1].lower() in ("output", "out"))
                part = ""
            else:
                part += ch
        names = list(formal)
        for i, a in enumerate(args):
            name = (a["name"] or (names[i] if i < len(names) else "")).lower()
            if a["output"] and not formal.get(name, ("", False))[1]:
                self.emit(message_token(TOK_ERROR, 8162, 'The formal parameter "%s" was not declared as an OUTPUT '
                                        "parameter, but the actual parameter passed in requested output."
                                        % formal.get(name, (name,))[0], 2, 16, 0))
                self.emit_done(TOK_DONEINPROC, DONE_ERROR)
                return True
        return False

    def primary_keys(self, params):
        """The driver's primary-key call, answered from the fixture's "primaryKeys"."""
        named = {p["name"].lower().lstrip("@"): p["value"] for p in params}
        positional = [p["value"] for p in params] + [None, None, None]
        table = named.get("table_name", positional[0]) or ""
        owner = named.get("table_owner", positional[1]) or ""
        keys = []
        for name, cols in self.fx.doc.get("primaryKeys", {}).items():
            sch, _, tab = name.rpartition(".")
            if tab.lower() == table.lower() and (not owner or not sch or sch.lower() == owner.lower()):
                keys = [(sch or "dbo", tab, c) for c in cols]
                break
        cols = [Column({"name": n, "type": t}) for n, t in (
            ("TABLE_QUALIFIER", "sysname"), ("TABLE_OWNER", "sysname"), ("TABLE_NAME", "sysname"),
            ("COLUMN_NAME", "sysname"), ("KEY_SEQ", "smallint"), ("PK_NAME", "sysname"))]
        self.emit(bytes([TOK_COLMETADATA]) + struct.pack("<H", len(cols)) + b"".join(c.metadata() for c in cols))
        for seq, (sch, tab, col) in enumerate(keys, 1):
            values = [self.database, sch, tab, col, seq, "PK_" + tab]
            self.emit(bytes([TOK_ROW]) + b"".join(c.encode(v) for c, v in zip(cols, values)))
        self.emit_done(TOK_DONEINPROC, DONE_COUNT, len(keys), 0xC1)

    def rpc_text(self, name, params):
        lname = name.lower()
        if lname == "sp_executesql" and params:
            return params[0]["value"]
        if lname in ("sp_prepare", "sp_prepexec") and len(params) > 2:
            return params[2]["value"]
        if lname == "sp_execute" and params:
            return self.prepared.get(params[0]["value"])
        return None


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        self.request.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        session = None
        try:
            session = Session(self.request, self.server.fixture)
            session.serve()
        except (Closed, ConnectionError):
            pass
        finally:
            if session is not None:
                with self.server.fixture.lock:
                    self.server.fixture.sockets.pop(session.number, None)
            self.server.fixture.record({"kind": "close"})


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--fixture", required=True)
    ap.add_argument("--record")
    ap.add_argument("--port", type=int, default=0)
    args = ap.parse_args()
    server = Server(("127.0.0.1", args.port), Handler)
    server.fixture = Fixture(args.fixture, args.record)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print("port %d" % server.server_address[1], flush=True)
    try:
        while sys.stdin.read(4096):
            pass
    except KeyboardInterrupt:
        pass
    server.shutdown()


if __name__ == "__main__":
    main()
