/*
 * Writes balanced ledger entries into the test database, runs one of the listing generators for
 * company 1 and flattens the dataset it filled into strings a test can compare whole. A test calls
 * par for its data, then razao, diario or centrosCusto, then the matching linhas method;
 * codigosPlano reads a chart the test generated itself. The generators and the readers share
 * dados, and the options in opcoes stay as set from one run to the next within a test. Reading
 * moves the dataset's cursor and leaves it at the end.
 */
#pragma once
// The listings' data over the statements' fixture: entry pairs with their
// documents, lots, cost centres and histories, the generators run on the
// window's datasets and their rows read back as lines.
#include "Abort.h"
#include "BalanceteFixture.h"
#include "uCTBRelatoriosNovosListagens.h"

// History text expected on the line of an account that has no entry in the range; on that line
// contra-account, lot and cost centre read 0 and the date is the start of the range.
inline const QString SemLancamentos = QStringLiteral("*Conta sem lançamentos no período");

// What an entry pair may carry besides its accounts, date and value.
struct Par {
    // A null documento or historico and a cc of 0 are stored as SQL null, but a lote of 0 is
    // stored as 0. The ledger lines show the difference: a null lot prints nothing, a zero lot
    // prints "0".
    const char* documento = nullptr;
    int lote = 0;
    int cc = 0;
    const char* historico = nullptr;
};

class ListagensFixture : public BalanceteFixture {
protected:
    void SetUp() override
    {
        BalanceteFixture::SetUp();
        // A skip raised in the base SetUp only returns from that method, so without this check the
        // insert would still run.
        if (IsSkipped())
            return;
        dm->Database1.execute("insert into AUGC19CC (CCCODIGO, CCDESCRICAO) values (9002, 'LOJA BAIRRO')");
    }

    // A debit leg and its credit leg, each naming the other as contra-account.
    void par(int empresa, int debito, int credito, const QDate& data, const char* valor, Par p = {})
    {
        // The pair takes this number and the next. With 41 the debit leg is 41 and names 42, and
        // the credit leg is 42 and names 41, through seq + 1 - lado. An empty table starts at 1.
        const int seq = int(scalar("select coalesce(max(LCSEQUENCIA), 0) + 1 from ACBM19LC").asInt());
        for (int lado = 0; lado < 2; ++lado)
            dm->Database1.execute(
                "insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCCONTRAPARTIDA, LCCONTRAPARTIDASEQ, LCVALORDEBITO, "
                "LCVALORCREDITO, LCDATALANCAMENTO, PACODIGO, CCCODIGO, LCDOCUMENTO, LCLOTE, LCHISTORICO) "
                "values (:s, :c, :k, :ks, :d, :cr, :dt, :e, :cc, :doc, :lote, :h)",
                {{"s", seq + lado},
                 {"c", lado == 0 ? debito : credito},
                 {"k", lado == 0 ? credito : debito},
                 {"ks", seq + 1 - lado},
                 {"d", lado == 0 ? R(valor) : Currency()},
                 {"cr", lado == 1 ? R(valor) : Currency()},
                 {"dt", data},
                 {"e", empresa},
                 {"cc", p.cc ? Value(p.cc) : Value()},
                 {"doc", p.documento ? Value(QString(p.documento)) : Value()},
                 {"lote", p.lote},
                 {"h", p.historico ? Value(QString::fromUtf8(p.historico)) : Value()}});
    }

    // A contaFinal of 0 lists the single account conta; otherwise the two are the bounds of a
    // range of codes.
    void razao(qint64 conta, const QDate& ini, const QDate& fim, const QString& movimento = {},
               const QString& lista = {}, qint64 contaFinal = 0)
    {
        GerarRazao(dados, opcoes, 1, conta, contaFinal ? contaFinal : conta, 0, 0, 0, 0, 0, lista, {}, {},
                   "Reduzido", movimento, ini, fim);
    }

    // "code contra(description) dd/mm doc lot cc history: debit credit previous current".
    QStringList linhasRazao()
    {
        QStringList out;
        // Twelve values go in by two arg calls: the first nine fill %1 to %9, the second fills %10
        // to %12. Null fields leave doubled blanks, which the expected strings must keep.
        ClientDataSet& d = dados.cdsRazao;
        for (d.first(); !d.eof(); d.next())
            out << QString("%1 %2(%3) %4 %5 %6 %7 %8: %9 %10 %11 %12")
                       .arg(d.fieldByName("PCCODIGO").asString(), d.fieldByName("LCCONTRAPARTIDA").asString(),
                            d.fieldByName("CONTRAPARTIDA").asString(),
                            d.fieldByName("DATA").asDate().toString("dd/MM"), d.fieldByName("DOCUMENTO").asString(),
                            d.fieldByName("LOTE").asString(), d.fieldByName("CCUSTO").asString(),
                            d.fieldByName("HISTORICO").asString(), T(d.fieldByName("VLR_DEBITO").asCurrency()))
                       .arg(T(d.fieldByName("VLR_CREDITO").asCurrency()),
                            T(d.fieldByName("SLD_ANTERIOR").asCurrency()),
                            T(d.fieldByName("SLD_ATUAL").asCurrency()));
        return out;
    }

    void diario(const QDate& ini, const QDate& fim)
    {
        GerarDiario(dados, opcoes, 1, 0, 0, 0, 0, 0, 0, 0, {}, {}, "Reduzido", {}, ini, fim);
    }
    // "dd/mm account contra doc lot cc history seq contraSeq: debit credit".
    QStringList linhasDiario()
    {
        QStringList out;
        ClientDataSet& d = dados.cdsDiario;
        for (d.first(); !d.eof(); d.next()) {
            QStringList s{d.fieldByName("DATA").asDate().toString("dd/MM")};
            // An empty field becomes "-", so each line has the same number of words and a null
            // cost centre differs from a 0.
            for (const char* f : {"CONTA", "CONTA_PART", "DOCUMENTO", "LOTE", "CCUSTO", "HISTORICO", "SEQUENCIA",
                                  "SEQUENCIA_CONTRA"})
                s << (d.fieldByName(f).asString().isEmpty() ? "-" : d.fieldByName(f).asString());
            out << s.join(' ') + ": " + T(d.fieldByName("VLR_DEB").asCurrency()) + " " +
                       T(d.fieldByName("VLR_CRED").asCurrency());
        }
        return out;
    }

    void centrosCusto(const QDate& ini, const QDate& fim, qint64 loteIni = 0, qint64 loteFin = 0)
    {
        GerarMvtoCentroCustoConta(dados, opcoes, 1, 0, 0, 0, loteIni, loteFin, 0, 0, {}, {}, "Reduzido", {}, ini,
                                  fim);
    }
    // "cc/account: opening debit credit movement closing".
    QStringList linhasCentroCusto()
    {
        QStringList out;
        ClientDataSet& d = dados.cdsMvtoCCus;
        // A row without a cost centre starts with a bare "/", since its code is null.
        for (d.first(); !d.eof(); d.next())
            out << d.fieldByName("CCCODIGO").asString() + "/" + d.fieldByName("PCCODIGO").asString() + ": " +
                       T(d.fieldByName("SALDO_ANTERIOR").asCurrency()) + " " +
                       T(d.fieldByName("VLR_DEBITO").asCurrency()) + " " +
                       T(d.fieldByName("VLR_CREDITO").asCurrency()) + " " +
                       T(d.fieldByName("SALDO_MVTO").asCurrency()) + " " + T(d.fieldByName("SALDO").asCurrency());
        return out;
    }

    QStringList codigosPlano()
    {
        QStringList out;
        ClientDataSet& d = dados.cdsPlanoCtas;
        for (d.first(); !d.eof(); d.next())
            out << d.fieldByName("PCCODIGO").asString();
        return out;
    }

    // These two hide the base fixture's members of the same names; a test that wants the trial
    // balance's must write BalanceteFixture::dados or BalanceteFixture::opcoes.
    DadosRelatorio dados;
    OpcoesListagens opcoes;
};

