#pragma once
// The statements a caller of the report data module's book openers builds, as
// the fiscal-book window does for the register preview: the book over ALFM2001
// with the header columns and flags added (bound, not written into the text),
// and its three summaries. The tests and the benchmark run them.

#include "Query.h"

#include <QStringList>
#include <vector>

namespace ctb::test {

enum class Livro { SaidaIcmsIpi, EntradaIcmsIpi, SaidaPisCofins, EntradaPisCofins, SaidaIssqn };

inline const char* nomeLivro(Livro l)
{
    switch (l) {
    case Livro::SaidaIcmsIpi: return "SaidaIcmsIpi";
    case Livro::EntradaIcmsIpi: return "EntradaIcmsIpi";
    case Livro::SaidaPisCofins: return "SaidaPisCofins";
    case Livro::EntradaPisCofins: return "EntradaPisCofins";
    case Livro::SaidaIssqn: return "SaidaIssqn";
    }
    return "";
}

inline bool entrada(Livro l) { return l == Livro::EntradaIcmsIpi || l == Livro::EntradaPisCofins; }
inline bool icmsIpi(Livro l) { return l == Livro::SaidaIcmsIpi || l == Livro::EntradaIcmsIpi; }
inline bool issqn(Livro l) { return l == Livro::SaidaIssqn; }

inline const std::vector<Livro> Todos = {Livro::SaidaIcmsIpi, Livro::EntradaIcmsIpi, Livro::SaidaPisCofins,
                                  Livro::EntradaPisCofins, Livro::SaidaIssqn};
// Books that read different lines: the PIS/COFINS books read the lines of the
// ICMS/IPI books of the same direction.
inline const std::vector<Livro> LinhasDistintas = {Livro::SaidaIcmsIpi, Livro::EntradaIcmsIpi, Livro::SaidaIssqn};

// What the fiscal-book window writes into every row of a book.
struct Cabecalho {
    QString periodo = "01/03/24 à 31/03/24";
    int pagina = 1;
    QString resuf = "N", impnome = "N", resestado = "N";
};

inline QString livroSql(Livro l)
{
    const QString emitente = entrada(l) ? "forn.FNOME" : "cli.NOME";
    const QString join = entrada(l) ? " left join AUGC0501 forn on (forn.FCOD = alf.EMITENTE) "
                                    : " left join AUGC0301 cli on (cli.CODIGO_CLIENTE = alf.EMITENTE) ";
    QString colunas;
    if (icmsIpi(l))
        colunas = "alf.DATA_MOV_ENT, alf.ESPECIE, alf.SERIE, alf.NUMERO_DOCUMENTO, alf.DATA_DOC_FIS, alf.EMITENTE, "
                  "alf.ESTADO, alf.VALOR_CONTABIL, alf.CODIGO_FISCAL, alf.BASE_CALCULO, alf.ALIQ_ICMS, alf.VL_ICMS, "
                  "alf.VL_ISENTO, alf.VL_OUTRAS, alf.FMOBSERVACAO, alf.BASE_CALCULO_IPI, alf.ALIQ_IPI, alf.VALOR_IPI, "
                  "alf.ISENTO_IPI, alf.OUTRAS_IPI, alf.FMCANCELADO as CANCELADO, nf.FMNFCODSITUACAO as COD_SIT, "
                  "alf.FILIAL, alf.OPERACAO";
    else
        colunas = "alf.DATA_MOV_ENT, alf.ESPECIE, alf.SERIE, alf.NUMERO_DOCUMENTO, alf.EMITENTE, alf.DATA_DOC_FIS, "
                  "alf.ESTADO, alf.VALOR_CONTABIL, alf.CODIGO_FISCAL, alf.FMPISBC as PIS_BASE, alf.FMPISALIQ as PIS_ALIQ, "
                  "alf.FMPISVLR as PIS_VALOR, alf.VL_ISENTO, alf.VL_OUTRAS, alf.FMOBSERVACAO, alf.FMCOFINSBC as "
                  "COFINS_BASE, alf.FMCOFINSALIQ as COFINS_ALIQ, alf.FMCOFINSVLR as COFINS_VALOR, alf.ISENTO_IPI, "
                  "alf.OUTRAS_IPI, alf.FMCANCELADO as CANCELADO, nf.FMNFCODSITUACAO as COD_SIT, alf.FILIAL, "
                  "alf.OPERACAO, alf.SERIE as SERIE1";
    if (issqn(l))
        colunas += ", alf.BASE_CALCULO as ISSQN_BC, alf.ALIQ_ICMS as ISSQN_ALIQ, alf.VL_ICMS as ISSQN";
    colunas += ", cast(:periodo as varchar(100)) as Periodo, cast('000' as varchar(3)) as Livro, "
               "cast(:pagina as integer) as Pagina, cast(:resuf as char(1)) as RESUF, " + emitente
               + " as EMITNOME, cast(:impnome as char(1)) as IMPNOME";
    if (icmsIpi(l))
        colunas += ", cast(:resestado as char(1)) as RESESTADO";
    return "select " + colunas + " from ALFM2001 alf left join ALFM20NF nf on nf.FMNFCODIGO = alf.FMNFCODIGO" + join
           + "where alf.IAUX2 = :empresa and alf.TIPO_MOVIMENTO_ESC = :movimento and alf.AUX1 = :tipo "
             "order by alf.DATA_DOC_FIS, alf.SERIE, alf.NUMERO_DOCUMENTO";
}

inline QString somas(Livro l)
{
    QString s = "sum(alf.VALOR_CONTABIL) as VLR_CONTABIL, sum(alf.BASE_CALCULO) as ICMS_BC, sum(alf.VL_ICMS) as ICMS, "
                "sum(alf.VL_ISENTO) as ICMS_SENTO, sum(alf.VL_OUTRAS) as ICMS_OUTROS, sum(alf.RBASE_SUBSTITUICAO) as "
                "ICMS_ST_BC, sum(alf.RICMS_SUBSTITUICAO) as ICMS_ST, sum(alf.BASE_CALCULO_IPI) as IPI_BC, "
                "sum(alf.VALOR_IPI) as IPI, sum(alf.ISENTO_IPI) as IPI_ISENTO, sum(alf.OUTRAS_IPI) as IPI_OUTRAS, "
                "sum(alf.FMPISBC) as PIS_BC, sum(alf.FMPISVLR) as PIS, max(alf.FMPISALIQ) as PIS_ALIQ, "
                "sum(alf.FMCOFINSBC) as COFINS_BC, sum(alf.FMCOFINSVLR) as COFINS, max(alf.FMCOFINSALIQ) as "
                "COFINS_ALIQ, max(alf.FMCANCELADO) as CANCELADO";
    if (issqn(l))
        s += ", sum(alf.BASE_CALCULO) as ISSQN_BC, sum(alf.VL_ICMS) as ISSQN";
    return s;
}

inline const QString Resumidas = " from ALFM2001 alf left join AFVC0901 op on op.COD_OP = alf.OPERACAO "
                          "where alf.IAUX2 = :empresa and alf.TIPO_MOVIMENTO_ESC = :movimento and alf.AUX1 = :tipo "
                          "and coalesce(alf.FMCANCELADO, 'N') <> 'S' ";

inline QString porOperacaoSql(Livro l)
{
    return "select alf.OPERACAO, alf.CODIGO_FISCAL as CFOP, op.DESC_NATUREZA, " + somas(l) + Resumidas
           + "group by alf.OPERACAO, alf.CODIGO_FISCAL, op.DESC_NATUREZA order by 2";
}
inline QString porUfOperacaoSql(Livro l)
{
    return "select alf.ESTADO as UF, alf.CODIGO_FISCAL as CFOP, op.DESC_OP_NF as CFOP_DESC, " + somas(l) + Resumidas
           + "group by alf.ESTADO, alf.CODIGO_FISCAL, op.DESC_OP_NF order by 1, 2";
}
inline QString porUfSql(Livro l) { return "select alf.ESTADO as UF, " + somas(l) + Resumidas + "group by alf.ESTADO order by 1"; }

// Binds the company, the book's direction and kind, and the header values.
inline void ligar(db::Query& q, Livro l, const Cabecalho& cab = {})
{
    for (const QString& n : q.paramNames()) {
        const QString k = n.toLower();
        if (k == "empresa")
            q.setParam(n, 1);
        else if (k == "movimento")
            q.setParam(n, entrada(l) ? "E" : "S");
        else if (k == "tipo")
            q.setParam(n, issqn(l) ? "ISS" : "IMP");
        else if (k == "periodo")
            q.setParam(n, cab.periodo);
        else if (k == "pagina")
            q.setParam(n, cab.pagina);
        else if (k == "resuf")
            q.setParam(n, cab.resuf);
        else if (k == "impnome")
            q.setParam(n, cab.impnome);
        else if (k == "resestado")
            q.setParam(n, cab.resestado);
    }
}

// Operations the fixture lines name: code, CFOP nature, short and long description, service.
inline const QStringList Operacoes = {"'501', '05102', 'VENDA', 'Venda de mercadoria', 'N'",
                                      "'601', '06102', 'VENDA FORA', 'Venda fora do estado', 'N'",
                                      "'101', '01102', 'COMPRA', 'Compra para comercialização', 'N'",
                                      "'933', '05933', 'SERVICO', 'Prestação de serviço', 'S'"};
inline QString insereOperacao(const QString& valores)
{
    return "insert into AFVC0901 (COD_OP, COD_NATUREZA, DESC_OP_NF, DESC_NATUREZA, SERVICO) values (" + valores + ")";
}

}  // namespace ctb::test
