// The destination columns of the stored definitions against the documented layout of the
// intermediate database's tables, written here as the layout documents them (name, size, key, then
// the columns with their types; adjacent columns of one type share it), apart from the data the
// definitions are generated from.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>

#include "pipelines/definitions.h"
#include "runtime/pipeline/definition.h"

namespace {

// The parser below depends on the exact shape of this text. Each table takes one line: a dash, the
// backquoted name, the column count and key in parentheses, a colon, the column groups, and a
// closing full stop. Groups are separated by a semicolon and a space, and within a group the
// shared type follows the last name. A semicolon without the space, a type placed before its names
// or an entry wrapped over two lines would not parse. The raw string delimiter is a word, so the
// parentheses in the types need no escaping.
const char* const kLayout = R"LAYOUT(
- `korel_attendance09` (30 columns; key `schcd`, `ac_year`, `itemidgroup`, `casteid`): `schcd` varchar(11) not null; `ac_year` varchar(7) not null; `itemidgroup` numeric(1,0) not null; `casteid` numeric(2,0) not null; `cpp_b`, `cpp_g`, `c1_b`, `c1_g`, `c2_b`, `c2_g`, `c3_b`, `c3_g`, `c4_b`, `c4_g`, `c5_b`, `c5_g`, `c6_b`, `c6_g`, `c7_b`, `c7_g`, `c8_b`, `c8_g`, `c9_b`, `c9_g`, `c10_b`, `c10_g`, `c11_b`, `c11_g`, `c12_b`, `c12_g` numeric(6,0).
- `korel_bldeqp` (51 columns; key `schcd`, `ac_year`): `schcd` varchar(11) not null; `ac_year` varchar(7) not null; `bldstatus`, `clrooms`, `clgood`, `clmajor`, `clminor`, `othgood`, `othmajor`, `othminor`, `toilet_c`, `toilet_g` numeric(2,0); `electric_yn` numeric(1,0); `bndrywall` numeric(2,0); `bookbank_yn`, `pground_yn` numeric(1,0); `blackboard`, `almirah`, `box` numeric(2,0); `bookinlib` numeric(4,0); `water` numeric(2,0); `medchk_yn`, `ramps_yn` numeric(1,0); `computer` numeric(3,0); `bldpucca`, `bldppucca`, `bldkuccha`, `bldtent`, `clspucca`, `clsppucca`, `clskuccha`, `clstent`, `roomspucca`, `roomsppucca`, `roomskuccha`, `roomstent`, `anandclass` numeric(2,0); `supvar1`, `supvar2`, `supvar3`, `supvar4`, `supvar5`, `supvar6`, `supvar7`, `supvar8`, `supvar9`, `supvar10` varchar(30); `checkbit`, `furntch`, `furnstu`, `kitshed` numeric(1,0).
- `korel_bldeqp09` (39 columns; key `schcd`, `ac_year`): `schcd` varchar(11) not null; `ac_year` varchar(7) not null; `clsunderconst` numeric(3,0); `land4cls_yn` numeric(1,0); `toilett`, `toilett_func`, `toiletb`, `toiletb_func`, `toiletc_func`, `toiletg_func` numeric(3,0); `library_yn`, `water_func_yn` numeric(1,0); `totcomp_func` numeric(3,0); `hmroom_yn` numeric(1,0); `clgood_ppu`, `clgood_kuc`, `clgood_tnt`, `clminor_ppu`, `clminor_kuc`, `clminor_tnt`, `clmajor_ppu`, `clmajor_kuc`, `clmajor_tnt`, `otgood_ppu`, `otgood_kuc`, `otgood_tnt`, `otminor_ppu`, `otminor_kuc`, `otminor_tnt`, `otmajor_ppu`, `otmajor_kuc`, `otmajor_tnt` numeric(3,0); `cal_yn` numeric(1,0); `newspaper_yn`, `land4pground_yn`, `handrails`, `campusplan_yn` numeric(1,0) default 2; `toiletd`, `toiletd_func` numeric(3,0) default 0.
- `korel_bldstatus` (4 columns; key `bldstatus_id`): `bldstatus_id` numeric(2,0) not null; `bldstatus_desc` varchar(75) not null; `bldstatus_parent` numeric(2,0) not null; `predefined` numeric(1,0).
- `korel_block` (10 columns; key `blkcd`): `blkcd` varchar(6) not null; `blkname` varchar(35) not null; `tribal_yn` varchar(1) not null; `inityear` varchar(7) not null; `checkbit` numeric(1,0); `blkvar1`, `blkvar2`, `blkvar3`, `blkvar4`, `blkvar5` varchar(35).
- `korel_bndrywall` (4 columns; key `bndrywall_id`): `bndrywall_id` numeric(2,0) not null; `bndrywall_desc` varchar(75) not null; `bndrywall_parent` numeric(2,0) not null; `predefined` numeric(1,0).
- `korel_city` (11 columns; key `citycd`): `citycd` varchar(7) not null; `cityname` varchar(35) not null; `blkcd` varchar(6); `vilcd` varchar(9); `inityear` varchar(7) not null; `chk_bit` numeric(1,0); `cityvar1`, `cityvar2`, `cityvar3`, `cityvar4`, `cityvar5` varchar(35).
- `korel_cluster` (9 columns; key `clucd`): `clucd` varchar(10) not null; `cluname` varchar(35) not null; `inityear` varchar(7) not null; `checkbit` numeric(1,0); `cluvar1`, `cluvar2`, `cluvar3`, `cluvar4`, `cluvar5` varchar(35).
- `korel_constituency` (11 columns; key `constcd`): `constcd` varchar(7) not null; `constname` varchar(35) not null; `blkcd` varchar(6); `vilcd` varchar(9); `inityear` varchar(7) not null; `chk_bit` numeric(1,0); `constvar1`, `constvar2`, `constvar3`, `constvar4`, `constvar5` varchar(35).
- `korel_disability09` (27 columns; key `schcd`, `ac_year`, `disability_type`): `schcd` varchar(11) not null; `ac_year` varchar(7) not null; `disability_type` numeric(2,0) not null; `c1_b`, `c1_g`, `c2_b`, `c2_g`, `c3_b`, `c3_g`, `c4_b`, `c4_g`, `c5_b`, `c5_g`, `c6_b`, `c6_g`, `c7_b`, `c7_g`, `c8_b`, `c8_g`, `c9_b`, `c9_g`, `c10_b`, `c10_g`, `c11_b`, `c11_g`, `c12_b`, `c12_g` numeric(4,0).
- `korel_disability912` (74 columns; key `schcd`, `ac_year`): `schcd` varchar(11) not null; `ac_year` varchar(7) not null; `c1multib`, `c1multig`, `c2multib`, `c2multig`, `c3multib`, `c3multig`, `c4multib`, `c4multig`, `c5multib`, `c5multig`, `c6multib`, `c6multig`, `c7multib`, `c7multig`, `c8multib`, `c8multig`, `c9multib`, `c9multig`, `c10multib`, `c10multig`, `c11multib`, `c11multig`, `c12multib`, `c12multig`, `c9blindb`, `c9blindg`, `c9deafb`, `c9deafg`, `c9dumbb`, `c9dumbg`, `c9orthob`, `c9orthog`, `c9mentalb`, `c9mentalg`, `c9othb`, `c9othg`, `c10blindb`, `c10blindg`, `c10deafb`, `c10deafg`, `c10dumbb`, `c10dumbg`, `c10orthob`, `c10orthog`, `c10mentalb`, `c10mentalg`, `c10othb`, `c10othg`, `c11blindb`, `c11blindg`, `c11deafb`, `c11deafg`, `c11dumbb`, `c11dumbg`, `c11orthob`, `c11orthog`, `c11mentalb`, `c11mentalg`, `c11othb`, `c11othg`, `c12blindb`, `c12blindg`, `c12deafb`, `c12deafg`, `c12dumbb`, `c12dumbg`, `c12orthob`, `c12orthog`, `c12mentalb`, `c12mentalg`, `c12othb`, `c12othg` numeric(3,0).
- `korel_district` (12 columns; key `distcd`): `distcd` varchar(4) not null; `distname` varchar(35) not null; `inityear` varchar(7) not null; `prlimit` numeric(1,0) not null; `statname` varchar(35); `uprlimit`, `phase` numeric(1,0); `distvar1`, `distvar2`, `distvar3`, `distvar4`, `distvar5` varchar(35).
- `korel_dropout` (28 columns; key `bvhcode`, `ac_year`): `bvhcode` varchar(11) not null; `ac_year` varchar(7) not null; `codeid` numeric(1,0) not null; `tot610b`, `tot610g`, `tot1113b`, `tot1113g`, `sc610b`, `sc610g`, `sc1113b`, `sc1113g`, `st610b`, `st610g`, `st1113b`, `st1113g`, `obc610b`, `obc610g`, `obc1113b`, `obc1113g`, `gen610b`, `gen610g`, `gen1113b`, `gen1113g` numeric(8,0); `chkbit` numeric(1,0); `min610b`, `min610g`, `min1113b`, `min1113g` numeric(8,0).
- `korel_edublock` (5 columns; key `blkcd`): `blkcd` varchar(6) not null; `blkname` varchar(35) not null; `blk_trib` varchar(1) not null; `inityear` varchar(7) not null; `chk_bit` numeric(1,0).
- `korel_enragebycaste` (30 columns; key `schcd`, `ac_year`, `ageid`, `casteid`): `schcd` varchar(11) not null; `ac_year` varchar(7) not null; `ageid`, `casteid` numeric(2,0) not null; `ppb`, `ppg`, `c1b`, `c1g`, `c2b`, `c2g`, `c3b`, `c3g`, `c4b`, `c4g`, `c5b`, `c5g`, `c6b`, `c6g`, `c7b`, `c7g`, `c8b`, `c8g`, `c9b`, `c9g`, `c10b`, `c10g`, `c11b`, `c11g`, `c12b`, `c12g` numeric(3,0).
- `korel_enrcentxam912` (102 columns; key `schcode`, `ac_year`): `schcode` varchar(11) not null; `ac_year` varchar(7) not null; `c9_sec`, `c10_sec`, `c11_sec`, `c12_sec` numeric(2,0); `c1mb`, `c1mg`, `c2mb`, `c2mg`, `c3mb`, `c3mg`, `c4mb`, `c4mg`, `c5mb`, `c5mg`, `c6mb`, `c6mg`, `c7mb`, `c7mg` numeric(4,0); `c8mb`, `c8mg` numeric(8,0); `c9mb`, `c9mg`, `c10mb`, `c10mg`, `c11mb`, `c11mg`, `c12mb`, `c12mg`, `cppgb`, `cppgg`, `cppcb`, `cppcg`, `cpptb`, `cpptg`, `cppob`, `cppog`, `cppmb`, `cppmg`, `c9gb`, `c9gg`, `c9cb`, `c9cg`, `c9tb`, `c9tg`, `c9ob`, `c9og`, `c10gb`, `c10gg`, `c10cb`, `c10cg`, `c10tb`, `c10tg`, `c10ob`, `c10og`, `c11gb`, `c11gg`, `c11cb`, `c11cg`, `c11tb`, `c11tg`, `c11ob`, `c11og`, `c12gb`, `c12gg`, `c12cb`, `c12cg`, `c12tb`, `c12tg`, `c12ob`, `c12og`, `v1cppb`, `v1cppg`, `v2cppb`, `v2cppg`, `v3cppb`, `v3cppg`, `v1c9b`, `v1c9g`, `v2c9b`, `v2c9g`, `v3c9b`, `v3c9g`, `v1c10b`, `v1c10g`, `v2c10b`, `v2c10g`, `v3c10b`, `v3c10g`, `v1c11b`, `v1c11g`, `v2c11b`, `v2c11g`, `v3c11b`, `v3c11g`, `v1c12b`, `v1c12g`, `v2c12b`, `v2c12g`, `v3c12b`, `v3c12g` numeric(4,0).
- `korel_enrmedinstr912` (14 columns; key `schcd`, `ac_year`, `medium`, `seqno`): `schcd` varchar(11) not null; `ac_year` varchar(7) not null; `medium` numeric(2,0) not null; `seqno` numeric(1,0) not null; `c9_b`, `c9_g`, `c10_b`, `c10_g`, `c11_b`, `c11_g`, `c12_b`, `c12_g`, `cpp_b`, `cpp_g` numeric(3,0).
- `korel_enrolage912` (48 columns; key `schcd`, `ac_year`): `schcd` varchar(11) not null; `ac_year` varchar(7) not null; `ppb_l5`, `ppg_l5`, `ppb_5`, `ppg_5`, `ppb_6`, `ppg_6`, `ppb_7`, `ppg_7`, `ppb_8`, `ppg_8`, `ppb_9`, `ppg_9`, `ppb_10`, `ppg_10`, `ppb_11`, `ppg_11`, `ppb_12`, `ppg_12`, `c9b_13`, `c9g_13`, `c9b_14`, `c9g_14`, `c9b_m14`, `c9g_m14`, `c9b_16`, `c9g_16`, `c9b_m16`, `c9g_m16`, `c10b_14`, `c10g_14`, `c10b_m14`, `c10g_m14`, `c10b_16`, `c10g_16`, `c10b_m16`, `c10g_m16`, `c11b_m14`, `c11g_m14`, `c11b_16`, `c11g_16`, `c11b_m16`, `c11g_m16`, `c12b_16`, `c12g_16`, `c12b_m16`, `c12g_m16` numeric(3,0).
- `korel_enrolment` (123 columns; key `schcd`, `ac_year`): `schcd` varchar(11) not null; `ac_year` varchar(7) not null; `c1_sec`, `c2_sec`, `c3_sec`, `c4_sec`, `c5_sec`, `c6_sec`, `c7_sec`, `c8_sec` numeric(2,0); `c1_gb`, `c1_gg`, `c2_gb`, `c2_gg`, `c3_gb`, `c3_gg`, `c4_gb`, `c4_gg`, `c5_gb`, `c5_gg`, `c6_gb`, `c6_gg`, `c7_gb`, `c7_gg`, `c8_gb`, `c8_gg`, `c1_cb`, `c1_cg`, `c2_cb`, `c2_cg`, `c3_cb`, `c3_cg`, `c4_cb`, `c4_cg`, `c5_cb`, `c5_cg`, `c6_cb`, `c6_cg`, `c7_cb`, `c7_cg`, `c8_cb`, `c8_cg`, `c1_tb`, `c1_tg`, `c2_tb`, `c2_tg`, `c3_tb`, `c3_tg`, `c4_tb`, `c4_tg`, `c5_tb`, `c5_tg`, `c6_tb`, `c6_tg`, `c7_tb`, `c7_tg`, `c8_tb`, `c8_tg`, `c1_ob`, `c1_og`, `c2_ob`, `c2_og`, `c3_ob`, `c3_og`, `c4_ob`, `c4_og`, `c5_ob`, `c5_og`, `c6_ob`, `c6_og`, `c7_ob`, `c7_og`, `c8_ob`, `c8_og`, `c1_oth1b`, `c1_oth1g`, `c2_oth1b`, `c2_oth1g`, `c3_oth1b`, `c3_oth1g`, `c4_oth1b`, `c4_oth1g`, `c5_oth1b`, `c5_oth1g`, `c6_oth1b`, `c6_oth1g`, `c7_oth1b`, `c7_oth1g`, `c8_oth1b`, `c8_oth1g`, `c1_oth2b`, `c1_oth2g`, `c2_oth2b`, `c2_oth2g`, `c3_oth2b`, `c3_oth2g`, `c4_oth2b`, `c4_oth2g`, `c5_oth2b`, `c5_oth2g`, `c6_oth2b`, `c6_oth2g`, `c7_oth2b`, `c7_oth2g`, `c8_oth2b`, `c8_oth2g`, `c1_oth3b`, `c1_oth3g`, `c2_oth3b`, `c2_oth3g`, `c3_oth3b`, `c3_oth3g`, `c4_oth3b`, `c4_oth3g`, `c5_oth3b`, `c5_oth3g`, `c6_oth3b`, `c6_oth3g`, `c7_oth3b`, `c7_oth3g`, `c8_oth3b`, `c8_oth3g` numeric(4,0); `checkbit` numeric(1,0).
- `korel_enrolment09` (30 columns; key `schcd`, `ac_year`, `itemidgroup`, `casteid`): `schcd` varchar(11) not null; `ac_year` varchar(7) not null; `itemidgroup` numeric(1,0) not null; `casteid` numeric(2,0) not null; `cpp_b`, `cpp_g`, `c1_b`, `c1_g`, `c2_b`, `c2_g`, `c3_b`, `c3_g`, `c4_b`, `c4_g`, `c5_b`, `c5_g`, `c6_b`, `c6_g`, `c7_b`, `c7_g`, `c8_b`, `c8_g`, `c9_b`, `c9_g`, `c10_b`, `c10_g`, `c11_b`, `c11_g`, `c12_b`, `c12_g` numeric(4,0).
- `korel_enrolment912` (102 columns; key `schcd`, `ac_year`): `schcd` varchar(11) not null; `ac_year` varchar(7) not null; `c9_sec`, `c10_sec`, `c11_sec`, `c12_sec` numeric(2,0); `c1mb`, `c1mg`, `c2mb`, `c2mg`, `c3mb`, `c3mg`, `c4mb`, `c4mg`, `c5mb`, `c5mg`, `c6mb`, `c6mg`, `c7mb`, `c7mg` numeric(4,0); `c8mb`, `c8mg` numeric(8,0); `c9mb`, `c9mg`, `c10mb`, `c10mg`, `c11mb`, `c11mg`, `c12mb`, `c12mg`, `cppgb`, `cppgg`, `cppcb`, `cppcg`, `cpptb`, `cpptg`, `cppob`, `cppog`, `cppmb`, `cppmg`, `c9gb`, `c9gg`, `c9cb`, `c9cg`, `c9tb`, `c9tg`, `c9ob`, `c9og`, `c10gb`, `c10gg`, `c10cb`, `c10cg`, `c10tb`, `c10tg`, `c10ob`, `c10og`, `c11gb`, `c11gg`, `c11cb`, `c11cg`, `c11tb`, `c11tg`, `c11ob`, `c11og`, `c12gb`, `c12gg`, `c12cb`, `c12cg`, `c12tb`, `c12tg`, `c12ob`, `c12og`, `v1cppb`, `v1cppg`, `v2cppb`, `v2cppg`, `v3cppb`, `v3cppg`, `v1c9b`, `v1c9g`, `v2c9b`, `v2c9g`, `v3c9b`, `v3c9g`, `v1c10b`, `v1c10g`, `v2c10b`, `v2c10g`, `v3c10b`, `v3c10g`, `v1c11b`, `v1c11g`, `v2c11b`, `v2c11g`, `v3c11b`, `v3c11g`, `v1c12b`, `v1c12g`, `v2c12b`, `v2c12g`, `v3c12b`, `v3c12g` numeric(4,0).
- `korel_entitymaster` (7 columns; key `table_id`, `entity_id`): `table_id`, `entity_id` numeric(2,0) not null; `entity_desc` varchar(75) not null; `entity_parent` numeric(2,0); `predefined` numeric(1,0); `language_desc` varchar(150); `visible_yn` numeric(1,0).
- `korel_entitytablemaster` (2 columns; key `table_id`): `table_id` numeric(2,0) not null; `table_desc` varchar(75) not null.
- `korel_examination09` (43 columns; key `schcd`, `ac_year`, `itemid`): `schcd` varchar(11) not null; `ac_year` varchar(7) not null; `itemid` numeric(2,0) not null; `c5b_gen`, `c5g_gen`, `c8b_gen`, `c8g_gen`, `c5b_sc`, `c5g_sc`, `c8b_sc`, `c8g_sc`, `c5b_st`, `c5g_st`, `c8b_st`, `c8g_st`, `c5b_obc`, `c5g_obc`, `c8b_obc`, `c8g_obc`, `c5b_min`, `c5g_min`, `c8b_min`, `c8g_min`, `c10b_gen`, `c10g_gen`, `c12b_gen`, `c12g_gen`, `c10b_sc`, `c10g_sc`, `c12b_sc`, `c12g_sc`, `c10b_st`, `c10g_st`, `c12b_st`, `c12g_st`, `c10b_obc`, `c10g_obc`, `c12b_obc`, `c12g_obc`, `c10b_min`, `c10g_min`, `c12b_min`, `c12g_min` numeric(4,0).
- `korel_examresult912` (50 columns; key `schcd`, `ac_year`): `schcd` varchar(11) not null; `ac_year` varchar(7) not null; `enrolsc5b`, `enrolsc5g`, `enrolsc7b`, `enrolsc7g`, `appearsc5b`, `appearsc5g`, `appearsc7b`, `appearsc7g`, `tpassedsc5b`, `tpassedsc5g`, `tpassedsc7b`, `tpassedsc7g`, `passm60sc5b`, `passm60sc5g`, `passm60sc7b`, `passm60sc7g`, `enrolst5b`, `enrolst5g`, `enrolst7b`, `enrolst7g`, `appearst5b`, `appearst5g`, `appearst7b`, `appearst7g`, `tpassedst5b`, `tpassedst5g`, `tpassedst7b`, `tpassedst7g`, `passm60st5b`, `passm60st5g`, `passm60st7b`, `passm60st7g`, `enrol10b`, `enrol10g`, `appear10b`, `appear10g`, `tpassed10b`, `tpassed10g`, `passm6010b`, `passm6010g` numeric(4,0); `enrol12b`, `enrol12g`, `appear12b`, `appear12g`, `tpassed12b`, `tpassed12g`, `passm6012b`, `passm6012g` numeric(6,0).
- `korel_habitation` (9 columns; key `habcd`): `habcd` varchar(11) not null; `habname` varchar(35); `inityear` varchar(7) not null; `checkbit` numeric(1,0); `habvar1`, `habvar2`, `habvar3`, `habvar4`, `habvar5` varchar(35).
- `korel_incentives09` (14 columns; key `schcd`, `ac_year`, `gradeprupr`, `incent_type`): `schcd` varchar(11) not null; `ac_year` varchar(7) not null; `gradeprupr` numeric(1,0) not null; `incent_type` numeric(2,0) not null; `gen_b`, `gen_g`, `sc_b`, `sc_g`, `st_b`, `st_g`, `obc_b`, `obc_g`, `min_b`, `min_g` numeric(4,0).
- `korel_keyvar` (16 columns; key `schcd`, `ac_year`): `schcd` varchar(11) not null; `ac_year` varchar(7) not null; `schname` varchar(35); `schmgt`, `schcat` numeric(2,0); `schtype`, `rururb` numeric(1,0); `clucd` varchar(10); `blkcd` varchar(6); `vilcd` varchar(9); `distcd` varchar(4); `distname` varchar(35); `pancd` varchar(9); `checkbit`, `phase`, `schstatus` numeric(1,0).
- `korel_master` (49 columns; key `schcd`, `ac_year`): `schcd` varchar(11) not null; `ac_year` varchar(7) not null; `pincd` numeric(6,0); `disthq`, `distcrc` numeric(3,0); `estdyear` numeric(4,0); `lowclass`, `highclass` numeric(2,0); `ppsec_yn` numeric(1,0); `ppstudent` numeric(4,0); `ppteacher` numeric(2,0); `workdays` numeric(3,0); `schres_yn` numeric(1,0); `resitype` numeric(2,0); `schshi_yn` numeric(1,0); `noinspect`, `visitscrc`, `visitsbrc` numeric(2,0); `conti_r`, `conti_e`, `tlm_r`, `tlm_e`, `funds_e`, `funds_r`, `osrc_e`, `osrc_r` numeric(6,0); `tchsan`, `tchpos`, `parapos`, `ntpos`, `medinstr1`, `medinstr2`, `medinstr3`, `medinstr4` numeric(2,0); `supvar1`, `supvar2`, `supvar3`, `supvar4`, `supvar5` varchar(30); `checkbit` numeric(1,0); `edublkcd` varchar(6); `habitcd` varchar(11); `aconstcd`, `municipalcd`, `city` varchar(7); `schmntcgrant_r`, `schmntcgrant_e`, `tle_r`, `tle_e` numeric(6,0).
- `korel_master09` (43 columns; key `schcd`, `ac_year`): `schcd` varchar(11) not null; `ac_year` varchar(7) not null; `postaladdr` varchar(100); `stdcode1` varchar(6); `phone1` varchar(8); `mobile1` varchar(11); `stdcode2` varchar(6); `phone2` varchar(8); `mobile2` varchar(11); `email`, `website` varchar(50); `parasanct_ele`, `tchsanct_sec`, `tchposn_sec`, `parasanct_sec`, `paraposn_sec`, `tchsanct_hsec`, `tchposn_hsec`, `parasanct_hsec`, `paraposn_hsec`, `ntsanct_sec`, `ntposn_sec`, `ntsanct_hsec`, `ntposn_hsec` numeric(3,0); `anganwadi_yn` numeric(1,0); `anganwadi_stu` numeric(4,0); `anganwadi_tch` numeric(3,0); `latdeg`, `latmin`, `latsec`, `londeg`, `lonmin`, `lonsec` numeric(2,0) default 0; `approachbyroad` numeric(1,0) default 1; `yearrecog`, `yearupgrd` numeric(4,0) default 0; `cwsnsch_yn` numeric(1,0) default 2; `visitsrtcwsn`, `tchregu_upr`, `tchpara_upr`, `tchpart_upr`, `tchsanct_pr`, `parasanct_pr` numeric(3,0) default 0.
- `korel_mdm` (41 columns; key `schcd`, `ac_year`): `schcd` varchar(11) not null; `ac_year` varchar(7) not null; `meals_supplier` numeric(2,0); `supplier_name` varchar(100); `mdm_maintainer` numeric(2,0); `tagged_yn` numeric(1,0); `tagged_tosch` varchar(7); `tagged_tocrc` varchar(6); `kitshed` numeric(2,0); `fuel_used`, `water_yn`, `storeroom_yn`, `kitchen_type` numeric(1,0); `days_withfood`, `days_withoutfood` numeric(3,0); `reason_withoutfood`, `mdm_toprogram` numeric(2,0); `benefitted_boys`, `benefitted_girls` numeric(4,0); `kitscheme` numeric(2,0); `healthprog` numeric(1,0); `refboys`, `refgirls`, `refboysstate`, `refgirlsstate`, `totlpgclndr` numeric(3,0); `mealsinsch`, `npegel_yn`, `kgbv_model`, `utensils_yn` numeric(1,0); `mdmvar1`, `mdmvar2`, `mdmvar3` numeric(4,0); `mdmvar4`, `mdmvar5` varchar(50); `kitdevgrant_yn` numeric(1,0); `cook_m`, `cook_f` numeric(2,0) default 0; `mealserved` numeric(7,0) default 0; `inspect_so`, `inspect_cm` numeric(3,0) default 0.
- `korel_medinstr` (4 columns; key `medinstr_id`): `medinstr_id` numeric(2,0) not null; `medinstr_desc` varchar(75) not null; `medinstr_parent` numeric(2,0) not null; `predefined` numeric(1,0).
- `korel_municipality` (11 columns; key `muncd`): `muncd` varchar(7) not null; `munname` varchar(35) not null; `blkcd` varchar(6); `vilcd` varchar(9); `inityear` varchar(7) not null; `chk_bit` numeric(1,0); `munvar1`, `munvar2`, `munvar3`, `munvar4`, `munvar5` varchar(35).
- `korel_newadd912` (34 columns; key `schcd`, `ac_year`): `schcd` varchar(11) not null; `ac_year` varchar(7) not null; `curnew_9b`, `curnew_9g`, `curtc_9b`, `curtc_9g`, `prvnew_9b`, `prvnew_9g`, `prvtc_9b`, `prvtc_9g`, `curnew_10b`, `curnew_10g`, `curtc_10b`, `curtc_10g`, `prvnew_10b`, `prvnew_10g`, `prvtc_10b`, `prvtc_10g`, `curnew_11b`, `curnew_11g`, `curtc_11b`, `curtc_11g`, `prvnew_11b`, `prvnew_11g`, `prvtc_11b`, `prvtc_11g`, `curnew_12b`, `curnew_12g`, `curtc_12b`, `curtc_12g`, `prvnew_12b`, `prvnew_12g`, `prvtc_12b`, `prvtc_12g` numeric(3,0).
- `korel_nvrenrolled` (28 columns; key `bvhcode`, `ac_year`): `bvhcode` varchar(11) not null; `ac_year` varchar(7) not null; `codeid` numeric(1,0) not null; `tot610b`, `tot610g`, `tot1113b`, `tot1113g`, `sc610b`, `sc610g`, `sc1113b`, `sc1113g`, `st610b`, `st610g`, `st1113b`, `st1113g`, `obc610b`, `obc610g`, `obc1113b`, `obc1113g`, `gen610b`, `gen610g`, `gen1113b`, `gen1113g` numeric(8,0); `chkbit` numeric(1,0); `min610b`, `min610g`, `min1113b`, `min1113g` numeric(8,0).
- `korel_panchayat` (10 columns; key `pancd`): `pancd` varchar(9) not null; `panname` varchar(30) not null; `blkcd` varchar(6) not null; `inityear` varchar(7) not null; `checkbit` numeric(1,0); `panvar1`, `panvar2`, `panvar3`, `panvar4`, `panvar5` varchar(35).
- `korel_pincentives912` (10 columns; key `schcd`, `ac_year`): `schcd` varchar(11) not null; `ac_year` varchar(7) not null; `mdm_ab`, `mdm_ag`, `mdm_cb`, `mdm_cg`, `mdm_tb`, `mdm_tg`, `mdm_ob`, `mdm_og` numeric(4,0).
- `korel_population_2k6` (27 columns; key `distcd`, `ac_year`, `codeid`): `distcd` varchar(11) not null; `ac_year` varchar(7) not null; `codeid` varchar(1) not null; `tot_610b`, `tot_610g`, `tot_1113b`, `tot_1113g`, `sc_610b`, `sc_610g`, `sc_1113b`, `sc_1113g`, `st_610b`, `st_610g`, `st_1113b`, `st_1113g`, `obc_610b`, `obc_610g`, `obc_1113b`, `obc_1113g`, `gen_610b`, `gen_610g`, `gen_1113b`, `gen_1113g`, `min_610b`, `min_610g`, `min_1113b`, `min_1113g` numeric(9,0).
- `korel_repeaters09` (28 columns; key `schcd`, `ac_year`, `itemidgroup`, `itemid`): `schcd` varchar(11) not null; `ac_year` varchar(7) not null; `itemidgroup` numeric(1,0) not null; `itemid` numeric(2,0) not null; `c1_b`, `c1_g`, `c2_b`, `c2_g`, `c3_b`, `c3_g`, `c4_b`, `c4_g`, `c5_b`, `c5_g`, `c6_b`, `c6_g`, `c7_b`, `c7_g`, `c8_b`, `c8_g`, `c9_b`, `c9_g`, `c10_b`, `c10_g`, `c11_b`, `c11_g`, `c12_b`, `c12_g` numeric(4,0).
- `korel_repeaters912` (74 columns; key `schcd`, `ac_year`): `schcd` varchar(11) not null; `ac_year` varchar(7) not null; `c9bfail`, `c9gfail`, `c9babs`, `c9gabs`, `c9bread`, `c9gread`, `c10bfail`, `c10gfail`, `c10babs`, `c10gabs`, `c10bread`, `c10gread`, `c11bfail`, `c11gfail`, `c11babs`, `c11gabs`, `c11bread`, `c11gread`, `c12bfail`, `c12gfail`, `c12babs`, `c12gabs`, `c12bread`, `c12gread` numeric(3,0); `c1bsc`, `c1gsc`, `c2bsc`, `c2gsc`, `c3bsc`, `c3gsc`, `c4bsc`, `c4gsc`, `c5bsc`, `c5gsc`, `c6bsc`, `c6gsc`, `c7bsc`, `c7gsc`, `c8bsc`, `c8gsc`, `c9bsc`, `c9gsc`, `c10bsc`, `c10gsc`, `c11bsc`, `c11gsc`, `c12bsc`, `c12gsc`, `c1bst`, `c1gst`, `c2bst`, `c2gst`, `c3bst`, `c3gst`, `c4bst`, `c4gst`, `c5bst`, `c5gst`, `c6bst`, `c6gst`, `c7bst`, `c7gst`, `c8bst`, `c8gst`, `c9bst`, `c9gst`, `c10bst`, `c10gst`, `c11bst`, `c11gst`, `c12bst`, `c12gst` numeric(3,0) default 0.
- `korel_resitype` (4 columns; key `resitype_id`): `resitype_id` numeric(2,0) not null; `resitype_desc` varchar(75) not null; `resitype_parent` numeric(2,0) not null; `predefined` numeric(1,0).
- `korel_schcat` (4 columns; key `schcat_id`): `schcat_id` numeric(2,0) not null; `schcat_desc` varchar(75) not null; `schcat_parent` numeric(2,0) not null; `predefined` numeric(1,0).
- `korel_schmgt` (4 columns; key `schmgt_id`): `schmgt_id` numeric(2,0) not null; `schmgt_desc` varchar(75) not null; `schmgt_parent` numeric(2,0) not null; `predefined` numeric(1,0).
- `korel_school` (12 columns; key `schcd`): `schcd` varchar(11) not null; `schname` varchar(35) not null; `inityear` varchar(7) not null; `checkbit` numeric(1,0); `vilcd` varchar(9); `blkcd` varchar(6); `distcd` varchar(4); `schvar1`, `schvar2`, `schvar3`, `schvar4`, `schvar5` varchar(35).
- `korel_suppvar` (10 columns; key `varid`, `ac_year`): `varid` numeric(3,0) not null; `ac_year` varchar(7) not null; `vargroup` numeric(2,0); `varseq` numeric(3,0); `vardesc` varchar(100) not null; `vartype` numeric(1,0) not null; `varlen` numeric(9,0) not null; `varvalue` varchar(100); `varvalidation` varchar(50); `visible_yn` numeric(1,0) not null.
- `korel_tchaqual` (4 columns; key `tchaqual_id`): `tchaqual_id` numeric(2,0) not null; `tchaqual_desc` varchar(75) not null; `tchaqual_parent` numeric(2,0) not null; `predefined` numeric(1,0).
- `korel_tchcaste` (4 columns; key `tchcaste_id`): `tchcaste_id` numeric(2,0) not null; `tchcaste_desc` varchar(75) not null; `tchcaste_parent` numeric(2,0) not null; `predefined` numeric(1,0).
- `korel_tchcat` (4 columns; key `tchcat_id`): `tchcat_id` numeric(2,0) not null; `tchcat_desc` varchar(75) not null; `tchcat_parent` numeric(2,0) not null; `predefined` numeric(1,0).
- `korel_tchcatmedium` (6 columns; key `schcode`, `ac_year`, `medium`, `tchcat_id`): `schcode` varchar(11) not null; `ac_year` varchar(7) not null; `medium`, `tchcat_id` numeric(2,0) not null; `num_sanctioned`, `num_position` numeric(3,0).
- `korel_tchclstaught` (4 columns; key `tchclstaught_id`): `tchclstaught_id` numeric(2,0) not null; `tchclstaught_desc` varchar(75) not null; `tchclstaught_parent` numeric(2,0) not null; `predefined` numeric(1,0).
- `korel_tchpqual` (4 columns; key `tchpqual_id`): `tchpqual_id` numeric(2,0) not null; `tchpqual_desc` varchar(75) not null; `tchpqual_parent` numeric(2,0) not null; `predefined` numeric(1,0).
- `korel_tchsubtaught` (4 columns; key `tchsubtaught_id`): `tchsubtaught_id` numeric(2,0) not null; `tchsubtaught_desc` varchar(75) not null; `tchsubtaught_parent` numeric(2,0) not null; `predefined` numeric(1,0).
- `korel_teacher` (39 columns; key `schcd`, `ac_year`, `slno`): `schcd` varchar(11) not null; `ac_year` varchar(7) not null; `tchcd` varchar(12); `slno` numeric(3,0) not null; `tchname` varchar(50); `sex` numeric(1,0); `dob` timestamp; `caste`, `category` numeric(2,0); `yoj` numeric(4,0); `qual_acad`, `qual_prof`, `cls_taught`, `main_taught1`, `math_upto`, `eng_upto` numeric(2,0); `trn_brc`, `trn_crc`, `trn_diet`, `trn_other`, `nontch_ass` numeric(3,0); `main_taught2` numeric(2,0); `supvar1`, `supvar2`, `supvar3` numeric(9,0); `supvar4`, `supvar5`, `supvar6`, `supvar7`, `supvar8`, `supvar9` varchar(30); `supvar10` timestamp; `checkbit` numeric(1,0); `workingsince` numeric(4,0); `post_status`, `disability_type`, `deputation_yn` numeric(1,0); `scienceupto` numeric(2,0); `cwsntrained_yn` numeric(1,0).
- `korel_uincentives912` (10 columns; key `schcd`, `ac_year`): `schcd` varchar(11) not null; `ac_year` varchar(7) not null; `mdm_ab`, `mdm_ag`, `mdm_cb`, `mdm_cg`, `mdm_tb`, `mdm_tg`, `mdm_ob`, `mdm_og` numeric(4,0).
- `korel_vardesc` (3 columns; key `var_level`, `var_no`): `var_level` numeric(1,0) not null; `var_no` numeric(3,0) not null; `var_desc` varchar(35).
- `korel_varsettings` (6 columns; key `var_id`, `ac_year`): `var_id` varchar(10) not null; `ac_year` varchar(7) not null; `var_type` numeric(1,0) not null; `var_len` numeric(3,0) not null; `var_lbl`, `var_tbl` varchar(30).
- `korel_village` (12 columns; key `vilcd`): `vilcd` varchar(9) not null; `vilname` varchar(35) not null; `inityear` varchar(7) not null; `checkbit`, `tribal_yn` numeric(1,0); `cencd` varchar(21); `pincd` numeric(6,0); `vilvar1`, `vilvar2`, `vilvar3`, `vilvar4`, `vilvar5` varchar(35).
- `korel_water` (4 columns; key `water_id`): `water_id` numeric(2,0) not null; `water_desc` varchar(75) not null; `water_parent` numeric(2,0) not null; `predefined` numeric(1,0).
)LAYOUT";

// One documented column. The fields are filled by position from a braced list in documented(), so
// a new or moved field has to be matched there.
struct Col {
    // The type is kept as the text the layout uses, such as varchar(11) or numeric(6,0), because
    // it is compared as text with the type in the definition.
    std::string name, type;
    // True only when the words "not null" follow the type. The definitions state the opposite
    // sense, so the test negates this value before comparing.
    bool notNull = false;
    // The digits after the word "default", or empty when the column has no default. A default of 0
    // is therefore "0" and stays distinct from no default at all.
    std::string def;
};

// One documented table. The declared count is held beside the parsed columns so that one can be
// checked against the other.
struct Table {
    // The count written in the heading, not the number of columns parsed. It shows up a column
    // lost or doubled when the text is edited, and it later gives the column count expected of a
    // definition.
    size_t size = 0;
    // Key columns in the order the heading lists them. The test compares this as an ordered list,
    // so the same names in another order would fail.
    std::vector<std::string> key;
    // Columns in the order of the text. The position matters, because the test pairs the column at
    // index i here with the one at index i in the definition.
    std::vector<Col> cols;
};

// Collects the backquoted words of a text in order, without their quotes. Types and the words "not
// null" are never backquoted in the layout, so a whole column group can be passed in and only its
// column names come back. A text with no quoted word gives an empty list.
std::vector<std::string> names(const std::string& s) {
    std::vector<std::string> out;
    // Static, so the expression is compiled once and not again for each heading and column group.
    static const std::regex name("`(\\w+)`");
    // The default-constructed iterator e marks the end of the matches. The iterator i points into
    // s, which has to live through the loop; a temporary made for the call does, since it lasts
    // until the call is over. Index 1 is the captured word, where index 0 would still carry the
    // backquotes.
    for (std::sregex_iterator i(s.begin(), s.end(), name), e; i != e; ++i) out.push_back((*i)[1]);
    return out;
}

// Turns the layout text into a map from table name to its key and columns. Each line is split by
// the heading expression, then its body is cut into groups, and each group gives one column for
// each name in it. Problems are reported with EXPECT because the ASSERT macros return without a
// value and so cannot be used in a function that returns one.
std::map<std::string, Table> documented() {
    std::map<std::string, Table> out;
    // The captures are the table name, the column count, the key list up to its closing
    // parenthesis, and the body without its final full stop. For korel_vardesc these are
    // "korel_vardesc", "3", the quoted names var_level and var_no, and the three column groups.
    // Dropping the full stop here matters, because the type expression must match right up to the
    // end of the last group.
    static const std::regex head(R"(^- `(\w+)` \((\d+) columns; key ([^)]*)\): (.*)\.$)");
    // Captures the type, the optional "not null", the optional default clause and, inside that,
    // its digits. The dollar sign ties the match to the end of the group, so an unknown type or an
    // extra word after it is reported and not passed over. A group ending in "numeric(2,0) default
    // 0" gives numeric(2,0) as capture 1, nothing for capture 2 and 0 for capture 4. A default
    // that is negative or not a number would need a wider expression.
    static const std::regex type(R"((varchar\(\d+\)|numeric\(\d+,\d+\)|timestamp)( not null)?( default (\d+))?$)");
    std::istringstream in(kLayout);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        // The raw string starts with a line break straight after its opening parenthesis, so the
        // first line read is empty and must not reach the heading match.
        if (line.empty()) continue;
        // The whole line has to match, so stray text at either end counts as an error, and the
        // message shows the line. The captures in m point into line, so they are used up before
        // the next getline overwrites it.
        EXPECT_TRUE(std::regex_match(line, m, head)) << line;
        // Indexing creates the entry on first use. If a table were listed twice, the second entry
        // would add its columns to the first, and the count check below would fail: a repeated
        // korel_water would give 8 columns against a declared 4.
        Table& t = out[m[1]];
        t.size = std::stoul(m[2]);
        t.key = names(m[3]);
        // Copied into a string of its own so that the loop can search it and cut it by position.
        std::string body = m[4];
        // The loop has no step of its own; b is moved to the start of the next group inside the
        // body. For korel_vardesc the body is 89 characters long: the groups start at 0, 35 and
        // 67, and the last one sets b to 89, which ends the loop.
        for (size_t b = 0; b < body.size();) {
            // The separator is the semicolon with its space. Commas cannot serve, as they stand
            // both between names and inside types such as numeric(1,0).
            size_t e = body.find("; ", b);
            // With no further separator the group is the rest of the body, which is how the last
            // group, or the only one, is taken.
            std::string group = body.substr(b, e == std::string::npos ? std::string::npos : e - b);
            // Moves past the two characters of the separator. This has to follow the cut above,
            // which still needs the old value of b.
            b = e == std::string::npos ? body.size() : e + 2;
            std::smatch tm;
            // A search and not a full match, because the names stand in front of the type. The
            // captures in tm refer to group, so both are declared inside the loop and last until
            // the columns have been added.
            EXPECT_TRUE(std::regex_search(group, tm, type)) << group;
            // Gives every name in the group the same type, null rule and default. The
            // korel_bldeqp09 group that ends in "numeric(1,0) default 2" yields four columns,
            // newspaper_yn to campusplan_yn, each with the default "2". An optional capture that
            // took no part in the match converts to an empty string, which is how a column without
            // a default gets an empty def.
            for (const auto& n : names(group)) t.cols.push_back({n, tm[1], tm[2].matched, tm[4]});
        }
        // Compares the parsed columns with the count in the heading. A name missing its backquotes
        // is not seen by names(), so it would show here as one column too few.
        EXPECT_EQ(t.cols.size(), t.size) << m[1];
    }
    return out;
}

} // namespace

// Parses each registered definition and compares its destination with the documented table of the
// same name, column by column. The comparison is driven by the definitions, so the counts at the
// start and the end are what prove that no documented table was left out.
TEST(ExportTables, DestinationColumnsAreTheDocumentedLayout) {
    std::map<std::string, Table> tables = documented();
    // Fixes the number of documented tables. Without it, an entry dropped from the text would go
    // unnoticed, because definitions for tables that are not in the map are skipped below.
    EXPECT_EQ(tables.size(), 58u); // and the six tables the console creates
    rt::Library lib("t4rxpp2k");
    // Has to run before the loop, which walks over what the library holds.
    pp2k::registerDefinitions(lib);
    // Counts the compared definitions by destination table. More than one definition can write the
    // same table, as with the 2006 teacher definition, so the test relies on the number of
    // different tables and not on the counts themselves.
    std::map<std::string, int> checked;
    for (const auto& [name, text] : lib.definitions()) {
        // Declared inside the loop so that each definition is parsed into a fresh object and
        // nothing carries over from the one before.
        rt::pipe::Definition d;
        std::string error;
        // An assertion, because the comparisons below mean nothing on a definition that did not
        // parse. The parser's own error text becomes the failure message.
        ASSERT_TRUE(rt::pipe::parseDefinition(name, text, d, error)) << error;
        auto it = tables.find(d.destinationTable);
        // A definition may write a table outside the documented layout, and that is not an error
        // here. A misspelt destination would also land here, and would be noticed at the end if it
        // left a documented table without a definition.
        if (it == tables.end()) continue;
        // Adds the definition's name to each failure in this pass. The column checks print at most
        // a column name, and names such as schcd and ac_year occur in many tables.
        SCOPED_TRACE(name);
        const Table& t = it->second;
        // The 2006 teacher definition writes the first 34 columns, its serial number narrower.
        const bool teacher2k6 = name == "p_zup_teacher_data_todb_m_2k6";
        // Stops the test on a wrong count, since the loop below uses the definition's index to
        // read the documented columns and a longer definition would run past their end. For the
        // 2006 teacher definition 34 columns reach from schcd to workingsince, leaving out the
        // last five of the 39, post_status to cwsntrained_yn.
        ASSERT_EQ(d.destination.size(), teacher2k6 ? 34u : t.size);
        std::vector<std::string> key;
        for (size_t i = 0; i < d.destination.size(); ++i) {
            const auto& c = d.destination[i];
            // Paired by position and not looked up by name, so two swapped columns fail even when
            // both exist with the right types.
            const Col& want = t.cols[i];
            EXPECT_EQ(c.name, want.name);
            // The documented slno is numeric(3,0), and only the 2006 teacher definition is
            // expected to have numeric(2,0). The exception goes by the documented name, so a
            // column misnamed slno elsewhere in that definition does not gain it.
            EXPECT_EQ(c.dbtype, teacher2k6 && want.name == "slno" ? "numeric(2,0)" : want.type) << c.name;
            // The two sides have opposite senses: a documented "not null" requires nullsAllowed to
            // be false, and a column without those words must allow nulls.
            EXPECT_EQ(c.nullsAllowed, !want.notNull) << c.name;
            // A definition with no default counts as an empty string, which is also what the
            // layout parser stores for none. The comparison is on text, so a documented default of
            // 0 is met by "0" but not by "0.0".
            EXPECT_EQ(c.defaultValue.value_or(""), want.def) << c.name;
            // Collects the key in column order. The documented key must therefore list its columns
            // in that order too, as korel_teacher does with schcd, ac_year and slno, its columns
            // 1, 2 and 4.
            if (c.key) key.push_back(c.name);
        }
        // Compared after the loop, when all the flagged columns are known. It catches a missing
        // flag as well as one too many.
        EXPECT_EQ(key, t.key);
        // Reached once the columns have been compared, whether or not they agreed. A mismatch has
        // already been recorded by its own check, so this count is about coverage alone.
        ++checked[d.destinationTable];
    }
    // Only names found in the documented map are counted, so with 58 tables there, 58 here means
    // that each of them had at least one definition to compare.
    EXPECT_EQ(checked.size(), 58u);
}
