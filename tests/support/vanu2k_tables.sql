-- The older layout's tables of the intermediate database that the erase of a district's year
-- works on: the seven yearly tables (school code and year) and the eleven code tables (their code).
-- Only the columns the erase names; an older file may hold more.
CREATE TABLE Vanu2k_Master ( SchCode VARCHAR(11) NOT NULL, Ac_Year VARCHAR(7) NOT NULL );
CREATE TABLE Vanu2k_Teacher ( SchCode VARCHAR(11) NOT NULL, Ac_Year VARCHAR(7) NOT NULL );
CREATE TABLE Vanu2k_EnrCentXam ( SchCode VARCHAR(11) NOT NULL, Ac_Year VARCHAR(7) NOT NULL );
CREATE TABLE Vanu2k_EnrolAge ( SchCode VARCHAR(11) NOT NULL, Ac_Year VARCHAR(7) NOT NULL );
CREATE TABLE Vanu2k_EnrolAge2 ( SchCode VARCHAR(11) NOT NULL, Ac_Year VARCHAR(7) NOT NULL );
CREATE TABLE Vanu2k_Disability ( SchCode VARCHAR(11) NOT NULL, Ac_Year VARCHAR(7) NOT NULL );
CREATE TABLE Vanu2k_Incentives ( SchCode VARCHAR(11) NOT NULL, Ac_Year VARCHAR(7) NOT NULL );
CREATE TABLE Vanu2k_Block ( BlkCd VARCHAR(6) NOT NULL );
CREATE TABLE Vanu2k_Cluster ( Cl_Code VARCHAR(10) NOT NULL );
CREATE TABLE Vanu2k_Village ( VilCode VARCHAR(9) NOT NULL );
CREATE TABLE Vanu2k_Habitation ( HabitCd VARCHAR(11) NOT NULL );
CREATE TABLE Vanu2k_Panchayat ( Pnchcd VARCHAR(9) NOT NULL );
CREATE TABLE Vanu2k_School ( SchCode VARCHAR(11) NOT NULL );
CREATE TABLE Vanu2k_Vilhhld ( VilCode VARCHAR(9) NOT NULL );
CREATE TABLE Vanu2k_VilInst ( VilCode VARCHAR(9) NOT NULL );
CREATE TABLE Vanu2k_VilNFE ( VilCode VARCHAR(9) NOT NULL );
CREATE TABLE Vanu2k_VilPPF ( VilCode VARCHAR(9) NOT NULL );
CREATE TABLE Vanu2k_VilMaster ( VilCode VARCHAR(9) NOT NULL );
