-- The cash-flow import links the entries of both sides of a transfer: per entry
-- posted it finds its partner by the counterpart movement and the account.
create index IX_ACBM19LC_XMCONTRAPARTIDA on ACBM19LC (XMCONTRAPARTIDA, PCCODIGO);
commit;
