-- v13 show Database=0 Sales create
use [Sales]
go
CREATE SCHEMA [app] AUTHORIZATION [dbo]
go
-- v13 show Database=0 Sales alter
use [Sales]
go
ALTER AUTHORIZATION ON SCHEMA::[app] TO [dbo]
go
-- v13 show Database=0 Sales drop
use [Sales]
go
DROP SCHEMA [app]
go
-- v13 show Database=0 Archive create
use [Archive]
go
CREATE SCHEMA [app] AUTHORIZATION [dbo]
go
-- v13 show Database=0 Archive alter
use [Archive]
go
ALTER AUTHORIZATION ON SCHEMA::[app] TO [dbo]
go
-- v13 show Database=0 Archive drop
use [Archive]
go
DROP SCHEMA [app]
go
-- v13 show Database=1 Sales create
use [Sales]
go
CREATE SCHEMA [app] AUTHORIZATION [dbo]
go
-- v13 show Database=1 Sales alter
use [Sales]
go
ALTER AUTHORIZATION ON SCHEMA::[app] TO [dbo]
go
-- v13 show Database=1 Sales drop
use [Sales]
go
DROP SCHEMA [app]
go
-- v13 show Database=1 Archive create
use [Archive]
go
CREATE SCHEMA [app] AUTHORIZATION [dbo]
go
-- v13 show Database=1 Archive alter
use [Archive]
go
ALTER AUTHORIZATION ON SCHEMA::[app] TO [dbo]
go
-- v13 show Database=1 Archive drop
use [Archive]
go
DROP SCHEMA [app]
go
-- v13 show Database=3 Sales create
use [Sales]
go
CREATE SCHEMA [app] AUTHORIZATION [dbo]
go
-- v13 show Database=3 Sales alter
use [Sales]
go
ALTER AUTHORIZATION ON SCHEMA::[app] TO [dbo]
go
-- v13 show Database=3 Sales drop
use [Sales]
go
DROP SCHEMA [app]
go
-- v13 show Database=3 Archive create
use [Archive]
go
CREATE SCHEMA [app] AUTHORIZATION [dbo]
go
-- v13 show Database=3 Archive alter
use [Archive]
go
ALTER AUTHORIZATION ON SCHEMA::[app] TO [dbo]
go
-- v13 show Database=3 Archive drop
use [Archive]
go
DROP SCHEMA [app]
go
-- v13 text Database=0 Sales create
use [Sales]
go
CREATE SCHEMA [app] AUTHORIZATION [dbo]
go
-- v13 text Database=0 Sales alter
use [Sales]
go
ALTER AUTHORIZATION ON SCHEMA::[app] TO [dbo]
go
-- v13 text Database=0 Sales drop
use [Sales]
go
DROP SCHEMA [app]
go
-- v13 text Database=0 Archive create
use [Archive]
go
CREATE SCHEMA [app] AUTHORIZATION [dbo]
go
-- v13 text Database=0 Archive alter
use [Archive]
go
ALTER AUTHORIZATION ON SCHEMA::[app] TO [dbo]
go
-- v13 text Database=0 Archive drop
use [Archive]
go
DROP SCHEMA [app]
go
-- v13 text Database=1 Sales create
CREATE SCHEMA [app] AUTHORIZATION [dbo]
go
-- v13 text Database=1 Sales alter
use [Sales]
go
ALTER AUTHORIZATION ON SCHEMA::[app] TO [dbo]
go
-- v13 text Database=1 Sales drop
DROP SCHEMA [app]
go
-- v13 text Database=1 Archive create
use [Archive]
go
CREATE SCHEMA [app] AUTHORIZATION [dbo]
go
-- v13 text Database=1 Archive alter
use [Archive]
go
ALTER AUTHORIZATION ON SCHEMA::[app] TO [dbo]
go
-- v13 text Database=1 Archive drop
use [Archive]
go
DROP SCHEMA [app]
go
-- v13 text Database=3 Sales create
CREATE SCHEMA [app] AUTHORIZATION [dbo]
go
-- v13 text Database=3 Sales alter
use [Sales]
go
ALTER AUTHORIZATION ON SCHEMA::[app] TO [dbo]
go
-- v13 text Database=3 Sales drop
DROP SCHEMA [app]
go
-- v13 text Database=3 Archive create
CREATE SCHEMA [app] AUTHORIZATION [dbo]
go
-- v13 text Database=3 Archive alter
use [Archive]
go
ALTER AUTHORIZATION ON SCHEMA::[app] TO [dbo]
go
-- v13 text Database=3 Archive drop
DROP SCHEMA [app]
go
-- azure show Database=0 Sales create
use [Sales]
go
CREATE SCHEMA [app] AUTHORIZATION [dbo]
go
-- azure show Database=0 Sales alter
use [Sales]
go
ALTER AUTHORIZATION ON SCHEMA::[app] TO [dbo]
go
-- azure show Database=0 Sales drop
use [Sales]
go
DROP SCHEMA [app]
go
-- azure show Database=0 Archive create
use [Archive]
go
CREATE SCHEMA [app] AUTHORIZATION [dbo]
go
-- azure show Database=0 Archive alter
use [Archive]
go
ALTER AUTHORIZATION ON SCHEMA::[app] TO [dbo]
go
-- azure show Database=0 Archive drop
use [Archive]
go
DROP SCHEMA [app]
go
-- azure show Database=1 Sales create
use [Sales]
go
CREATE SCHEMA [app] AUTHORIZATION [dbo]
go
-- azure show Database=1 Sales alter
use [Sales]
go
ALTER AUTHORIZATION ON SCHEMA::[app] TO [dbo]
go
-- azure show Database=1 Sales drop
use [Sales]
go
DROP SCHEMA [app]
go
-- azure show Database=1 Archive create
use [Archive]
go
CREATE SCHEMA [app] AUTHORIZATION [dbo]
go
-- azure show Database=1 Archive alter
use [Archive]
go
ALTER AUTHORIZATION ON SCHEMA::[app] TO [dbo]
go
-- azure show Database=1 Archive drop
use [Archive]
go
DROP SCHEMA [app]
go
-- azure show Database=3 Sales create
use [Sales]
go
CREATE SCHEMA [app] AUTHORIZATION [dbo]
go
-- azure show Database=3 Sales alter
use [Sales]
go
ALTER AUTHORIZATION ON SCHEMA::[app] TO [dbo]
go
-- azure show Database=3 Sales drop
use [Sales]
go
DROP SCHEMA [app]
go
-- azure show Database=3 Archive create
use [Archive]
go
CREATE SCHEMA [app] AUTHORIZATION [dbo]
go
-- azure show Database=3 Archive alter
use [Archive]
go
ALTER AUTHORIZATION ON SCHEMA::[app] TO [dbo]
go
-- azure show Database=3 Archive drop
use [Archive]
go
DROP SCHEMA [app]
go
-- azure text Database=0 Sales create
CREATE SCHEMA [app] AUTHORIZATION [dbo]
go
-- azure text Database=0 Sales alter
use [Sales]
go
ALTER AUTHORIZATION ON SCHEMA::[app] TO [dbo]
go
-- azure text Database=0 Sales drop
DROP SCHEMA [app]
go
-- azure text Database=0 Archive create
CREATE SCHEMA [app] AUTHORIZATION [dbo]
go
-- azure text Database=0 Archive alter
use [Archive]
go
ALTER AUTHORIZATION ON SCHEMA::[app] TO [dbo]
go
-- azure text Database=0 Archive drop
DROP SCHEMA [app]
go
-- azure text Database=1 Sales create
CREATE SCHEMA [app] AUTHORIZATION [dbo]
go
-- azure text Database=1 Sales alter
use [Sales]
go
ALTER AUTHORIZATION ON SCHEMA::[app] TO [dbo]
go
-- azure text Database=1 Sales drop
DROP SCHEMA [app]
go
-- azure text Database=1 Archive create
CREATE SCHEMA [app] AUTHORIZATION [dbo]
go
-- azure text Database=1 Archive alter
use [Archive]
go
ALTER AUTHORIZATION ON SCHEMA::[app] TO [dbo]
go
-- azure text Database=1 Archive drop
DROP SCHEMA [app]
go
-- azure text Database=3 Sales create
CREATE SCHEMA [app] AUTHORIZATION [dbo]
go
-- azure text Database=3 Sales alter
use [Sales]
go
ALTER AUTHORIZATION ON SCHEMA::[app] TO [dbo]
go
-- azure text Database=3 Sales drop
DROP SCHEMA [app]
go
-- azure text Database=3 Archive create
CREATE SCHEMA [app] AUTHORIZATION [dbo]
go
-- azure text Database=3 Archive alter
use [Archive]
go
ALTER AUTHORIZATION ON SCHEMA::[app] TO [dbo]
go
-- azure text Database=3 Archive drop
DROP SCHEMA [app]
go
-- names with ] and blanks
use [My DB]
go
CREATE SCHEMA [a]]b c] AUTHORIZATION [own]]er]
go
use [My DB]
go
ALTER AUTHORIZATION ON SCHEMA::[a]]b c] TO [own]]er]
go
use [My DB]
go
DROP SCHEMA [a]]b c]
go
USE [My DB] DROP SCHEMA [a]]b c]
-- an empty owner is left to the server: no AUTHORIZATION clause
use [Sales]
go
CREATE SCHEMA [app]
go
