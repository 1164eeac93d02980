#pragma once
// Stored balances a test writes by hand, without the entries they would come
// from, are what the statements read: no month of any company is left older
// than the entries, so none is rebuilt over them.

#include "Connection.h"

namespace ctb::test {

inline void SaldosGravadosEmDia(db::Connection& c)
{
    c.execute("delete from ACBC21SD");
    c.execute("merge into ACBC21SE s using (select PACODIGO from AUGC01PA union select PACODIGO from ACBC15PC) e "
              "on s.PACODIGO = e.PACODIGO and s.MOMOEDA = '00' "
              "when matched then update set SEPERIODO = null "
              "when not matched then insert (PACODIGO, MOMOEDA, SEPERIODO) values (e.PACODIGO, '00', null)");
    c.execute("update ACBC21SE set SEPERIODO = null");
}

}  // namespace ctb::test
