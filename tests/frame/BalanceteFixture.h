#pragma once
// The statements' fixture: a small chart in companies 1 and 3, their entries
// and the stored balances the rebuild makes of them.
#include "FrameFixture.h"
#include "uCTBRelatoriosNovosSaldos.h"

namespace balancete {

using namespace ctb;
using namespace ctb::db;
using namespace ctb::reports;

inline Currency R(const char* text) { return *Currency::parse(text); }
// "1800", "-1000", "1234.5".
inline QString T(Currency c)
{
    QString s = QString::fromStdString(c.toString());
    if (s.contains('.')) {
        while (s.endsWith('0'))
            s.chop(1);
        if (s.endsWith('.'))
            s.chop(1);
    }
    return s == "-0" ? "0" : s;
}

struct Conta {
    int codigo;
    const char* ordenacao;
    const char* tipo;
    const char* nivel;
    const char* descricao;
    const char* ordenacaoDRE;
    const char* previsao;  // PCDISPONIVELDFC
};

// Classes 1, 2 and 3, two synthetic levels above analytic leaves. The income-
// statement order puts 31 before its parent 3.
const Conta Plano[] = {
    {1, "1", "S", "1", "ATIVO", "10", "N"},           {2, "11", "S", "2", "CIRCULANTE", "11", "N"},
    {3, "1101", "A", "3", "CAIXA", "12", "S"},        {4, "1102", "A", "3", "BANCO", "13", "N"},
    {5, "2", "S", "1", "PASSIVO", "20", "N"},         {6, "21", "S", "2", "FORNECEDORES", "21", "N"},
    {7, "2101", "A", "3", "FORNECEDOR X", "22", "N"}, {8, "3", "S", "1", "RECEITAS", "04", "N"},
    {9, "31", "S", "2", "VENDAS", "01", "N"},         {10, "3101", "A", "3", "VENDAS DE MERCADORIAS", "02", "S"},
    {11, "3102", "A", "3", "SERVIÇOS", "03", "N"},
};

// A small chart in companies 1 and 3, entries from December 2023 to March
// 2024, and the stored balances of November to March that the rebuild makes.
class BalanceteFixture : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        if (IsSkipped())
            return;
        for (const char* t : {"ACBM19LC", "ACBC21SC", "ACBC15PC", "ACBC15DC"})
            dm->Database1.execute(QString("delete from %1").arg(t));
        dm->Database1.execute("delete from ACXC94XP");
        dm->Database1.execute("insert into AUGC19CC (CCCODIGO, CCDESCRICAO) values (9001, 'LOJA CENTRO')");
        for (int empresa : {1, 3})
            for (const Conta& c : Plano)
                dm->Database1.execute(
                    "insert into ACBC15PC (PACODIGO, PCCODIGO, PCORDENACAO, PCTIPO, PCNIVEL, PCDESCRICAO, "
                    "PCORDENACAODRE, PCDISPONIVELDFC) values (:e, :c, :o, :t, :n, :d, :r, :p)",
                    {{"e", empresa},
                     {"c", c.codigo},
                     {"o", c.ordenacao},
                     {"t", c.tipo},
                     {"n", c.nivel},
                     {"d", QString::fromUtf8(c.descricao)},
                     {"r", c.ordenacaoDRE},
                     {"p", c.previsao}});
        // Company 1: a closing entry on 31/12, then January to March.
        partida(1, 3, 7, QDate(2023, 12, 31), "800", 0, "E");
        partida(1, 3, 10, QDate(2024, 1, 10), "1000");
        partida(1, 4, 3, QDate(2024, 2, 10), "500");
        partida(1, 3, 11, QDate(2024, 2, 15), "300");
        partida(1, 7, 3, QDate(2024, 3, 5), "200");
        partida(1, 3, 10, QDate(2024, 3, 20), "150", 9001);
        partida(1, 3, 10, QDate(2024, 3, 21), "40");
        // Company 3: one sale in January.
        partida(3, 3, 10, QDate(2024, 1, 10), "100");
        for (int empresa : {3, 1})
            reconstruir(empresa);
        dm->AtivarEmpresa(1);
    }

    // A debit and a credit leg.
    void partida(int empresa, int debito, int credito, const QDate& data, const char* valor, int cc = 0,
                 const char* id = nullptr)
    {
        for (int lado = 0; lado < 2; ++lado) {
            const int seq = int(scalar("select coalesce(max(LCSEQUENCIA), 0) + 1 from ACBM19LC").asInt());
            dm->Database1.execute(
                "insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCVALORDEBITO, LCVALORCREDITO, LCDATALANCAMENTO, "
                "PACODIGO, CCCODIGO, LCID) values (:s, :c, :d, :k, :dt, :e, :cc, :id)",
                {{"s", seq},
                 {"c", lado == 0 ? debito : credito},
                 {"d", lado == 0 ? R(valor) : Currency()},
                 {"k", lado == 1 ? R(valor) : Currency()},
                 {"dt", data},
                 {"e", empresa},
                 {"cc", cc ? Value(cc) : Value()},
                 {"id", id ? Value(QString(id)) : Value()}});
        }
    }
    // November 2023 to March 2024 through the balance rebuild of the company.
    void reconstruir(int empresa)
    {
        dm->iEmpresaAtiva = empresa;
        OpcoesSaldos o;
        for (QDate m(2023, 11, 1); m <= QDate(2024, 3, 1); m = m.addMonths(1))
            AtualizaSaldoContas(o, "00", m, m.addDays(m.daysInMonth() - 1), m);
        dm->iEmpresaAtiva = 1;
    }
};

}  // namespace balancete
