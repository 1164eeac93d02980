#pragma once
// The trial balance's data: a small chart of classes 1 to 3 in companies 1 and 3,
// entries from a closed December to March and the balances the rebuild makes
// of them, with the statement datasets and options a test generates into.

#include "FrameFixture.h"
#include "uCTBRelatoriosNovosBalancete.h"
#include "uCTBRelatoriosNovosSaldos.h"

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
inline const Conta Plano[] = {
    {1, "1", "S", "1", "ATIVO", "10", "N"},           {2, "11", "S", "2", "CIRCULANTE", "11", "N"},
    {3, "1101", "A", "3", "CAIXA", "12", "S"},        {4, "1102", "A", "3", "BANCO", "13", "N"},
    {5, "2", "S", "1", "PASSIVO", "20", "N"},         {6, "21", "S", "2", "FORNECEDORES", "21", "N"},
    {7, "2101", "A", "3", "FORNECEDOR X", "22", "N"}, {8, "3", "S", "1", "RECEITAS", "04", "N"},
    {9, "31", "S", "2", "VENDAS", "01", "N"},         {10, "3101", "A", "3", "VENDAS DE MERCADORIAS", "02", "S"},
    {11, "3102", "A", "3", "SERVIÇOS", "03", "N"},
};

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
    // An account of company 1's chart.
    void contaNova(int codigo, const char* ordenacao, const char* tipo, const char* nivel, const char* descricao)
    {
        dm->Database1.execute("insert into ACBC15PC (PACODIGO, PCCODIGO, PCORDENACAO, PCTIPO, PCNIVEL, PCDESCRICAO, "
                              "PCDISPONIVELDFC) values (1, :c, :o, :t, :n, :d, 'N')",
                              {{"c", codigo}, {"o", ordenacao}, {"t", tipo}, {"n", nivel}, {"d", descricao}});
    }
    // Account 14 (1103) of company 1 takes 60,00 from CAIXA and gives it back in
    // January: movement both ways, zero before and after.
    void contaMovimentoAnulado()
    {
        contaNova(14, "1103", "A", "3", "APLICAÇÕES");
        partida(1, 14, 3, QDate(2024, 1, 5), "60");
        partida(1, 3, 14, QDate(2024, 1, 25), "60");
        reconstruir(1);
    }
    // The company's balances up to March 2024, as a statement brings them.
    void reconstruir(int empresa) { SaldosEmDia(empresa, QDate(2024, 3, 1)); }

    void gerar(const QString& tipo, int mes, int meses, const QString& exercicio = "2024",
               const QString& lista = {})
    {
        GerarBalancete(dados, opcoes, 1, mes, meses, lista, exercicio, tipo, 0, 0, 0, {}, {}, "Reduzido",
                       "Todos Lançamentos", "Todas as Contas", false);
    }

    // "company/code: previous debits credits current" of the block's rows, in order;
    // cost-centre lines by their text.
    QStringList bloco(int mes)
    {
        QStringList out;
        ClientDataSet& d = dados.cdsBalancete;
        for (d.first(); !d.eof(); d.next()) {
            if (d.fieldByName("MES").asInteger() != mes)
                continue;
            QString s = d.fieldByName("PCCODIGO").isNull()
                            ? d.fieldByName("PCDESCRICAO").asString()
                            : d.fieldByName("PACODIGO").asString() + "/" + d.fieldByName("PCCODIGO").asString();
            s += ":";
            for (const char* f : {"SLD_ANTERIOR", "MVTO_DEBITO", "MVTO_CREDITO", "SLD_ATUAL"})
                s += " " + T(d.fieldByName(f).asCurrency());
            out << s;
        }
        return out;
    }
    // One field of the block's first row.
    QString campo(int mes, const char* nome)
    {
        ClientDataSet& d = dados.cdsBalancete;
        for (d.first(); !d.eof(); d.next())
            if (d.fieldByName("MES").asInteger() == mes)
                return d.fieldByName(nome).asString();
        return "-";
    }

    DadosRelatorio dados;
    OpcoesBalancete opcoes;
};

