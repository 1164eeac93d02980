-- The sample's suppliers of goods and services are of kind "F" (supplier), as the
-- ISSQN entries require of a service provider; the tax authorities keep "G".
update AUGC0501 set FTIPO = 'F' where FCOD in ('00001', '00002', '00003');
commit;
