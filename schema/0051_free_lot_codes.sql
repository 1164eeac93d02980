-- A "next free lot" is taken from a generator, so two users asking at once never
-- get the same lot; the program moves it past the highest lot stored.
create sequence GEN_LCLOTELIVRE;
commit;
