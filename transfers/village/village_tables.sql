-- The village tables of the village transfers, in the state database and in the intermediate
-- database (generated from transfers/village/village_tables.txt by t4rx-village-gen).
-- SQLite and PostgreSQL both take it; a table already there is left as it is.
CREATE TABLE IF NOT EXISTS korel_vilmaster (
  vilcd varchar(9) NOT NULL,
  ac_year varchar(7) NOT NULL,
  vilname varchar(50),
  rururb numeric(1,0),
  area numeric(7,2),
  tothhld numeric(6,0),
  pop_b numeric(7,0),
  pop_g numeric(7,0),
  pop614_b numeric(6,0),
  pop614_g numeric(6,0),
  PRIMARY KEY (vilcd, ac_year)
);
CREATE TABLE IF NOT EXISTS korel_vilhhld (
  vilcd varchar(9) NOT NULL,
  ac_year varchar(7) NOT NULL,
  hhld_sc numeric(6,0),
  hhld_st numeric(6,0),
  hhld_obc numeric(6,0),
  hhld_gen numeric(6,0),
  hhld_min numeric(6,0),
  outsch_b numeric(6,0),
  outsch_g numeric(6,0),
  PRIMARY KEY (vilcd, ac_year)
);
CREATE TABLE IF NOT EXISTS korel_vilinst (
  vilcd varchar(9) NOT NULL,
  ac_year varchar(7) NOT NULL,
  prysch numeric(3,0),
  uprysch numeric(3,0),
  secsch numeric(3,0),
  anganwadi numeric(3,0),
  egscentre numeric(3,0),
  dist_prysch numeric(4,1),
  dist_uprysch numeric(4,1),
  PRIMARY KEY (vilcd, ac_year)
);
CREATE TABLE IF NOT EXISTS korel_vilnfe (
  vilcd varchar(9) NOT NULL,
  ac_year varchar(7) NOT NULL,
  nfecentres numeric(3,0),
  nfe_b numeric(5,0),
  nfe_g numeric(5,0),
  instructors numeric(3,0),
  agency varchar(30),
  PRIMARY KEY (vilcd, ac_year)
);
CREATE TABLE IF NOT EXISTS korel_vilppf (
  vilcd varchar(9) NOT NULL,
  ac_year varchar(7) NOT NULL,
  ppcentres numeric(3,0),
  pp_b numeric(5,0),
  pp_g numeric(5,0),
  workers numeric(3,0),
  PRIMARY KEY (vilcd, ac_year)
);
