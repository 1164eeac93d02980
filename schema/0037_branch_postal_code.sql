-- The current branch's postal code, which the fiscal-book report hand-off
-- parameters carry beside its name, address and city.
alter table EA add CEP varchar(9);
commit;
