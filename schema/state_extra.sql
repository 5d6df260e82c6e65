-- The table of the state database that the console reads beyond those of the layouts (state_*.sql),
-- for a server other than Oracle: on Oracle, DBA_USERS is the server's own dictionary view, so this
-- script is not run there. Written so that SQLite and PostgreSQL both take it. Each statement ends
-- with a semicolon at the end of a line.

-- Stand-in for the dictionary view of users on the server: the default tablespace of each user, shown by the
-- console.
CREATE TABLE Dba_Users (
  UserName VARCHAR(30) NOT NULL,
  Default_TableSpace VARCHAR(30),
  PRIMARY KEY ( UserName ) );
