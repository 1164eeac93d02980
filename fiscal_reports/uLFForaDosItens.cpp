#include "uLFForaDosItens.h"
#include "uLFCarregaMvtoFiscalSql.h"

#include "Query.h"
#include "uLFDocumentosEmDobro.h"

namespace ctb::fiscal_reports {

namespace {

using namespace mvto;

// What a report reads from the items, and how a line without them shows it carries that.
struct Imposto {
    const char* relatorio;
    const char* nome;       // as the warning says it
    QString carrega;        // the line "alf" (its operation "op") carries it
    bool comoRegistro;      // the coupon series and CFOP groups the IR and CSLL loaders take
};

// The tax of the invoice items the line was converted from: those linked to it,
// or of the invoice of its key (a service line is linked to none).
QString daNota(const char* coluna)
{
    return QStringLiteral("exists (select 1 from ACEM14IT mi where (mi.FMCODIGO = alf.CODIGO or "
                          "(mi.DOCUMENTO = alf.NUMERO_DOCUMENTO and mi.COD_CLI = alf.EMITENTE and mi.COD_OP = "
                          "alf.OPERACAO and mi.MELOCAL = alf.FILIAL and mi.SERIE = alf.SERIE)) and coalesce(mi.%1, 0) "
                          "<> 0)")
        .arg(QLatin1String(coluna));
}

const std::vector<Imposto>& Impostos()
{
    static const std::vector<Imposto> impostos = {
        {"Apuração > IR", "IR", daNota("MEITIR"), true},
        {"Apuração > CSLL", "CSLL", daNota("MEITCSLL"), true},
        {"Outros > DIRF", "impostos retidos", OperacaoRetencao, false},
        {"Apuração > Adjudicação de Crédito de ICMS por Subst.", "ICMS ST",
         QStringLiteral("coalesce(alf.RICMS_SUBSTITUICAO, 0) <> 0"), false},
    };
    return impostos;
}

const Imposto* imposto(const QString& relatorio)
{
    for (const Imposto& i : Impostos())
        if (relatorio == QString::fromUtf8(i.relatorio))
            return &i;
    return nullptr;
}

}  // namespace

QStringList DocumentosForaDosItens(const QString& relatorio, const ContextoRelatorio& ctx, const FiltroLF& filtro)
{
    const Imposto* i = imposto(relatorio);
    if (!i)
        return {};
    const Texto t{QStringLiteral("select alf.NUMERO_DOCUMENTO, alf.SERIE, coalesce(alf.FMMODELO, ''), alf.EMITENTE, "
                                 "alf.OPERACAO\nfrom ALFM2001 alf\n")
                      + DocumentoDaLinha + JoinOperacaoLinha,
                  {QStringLiteral("nf.FMNFCODIGO is null"), LinhaConta, i->carrega},
                  QStringLiteral("group by 1, 2, 3, 4, 5\norder by 1, 2, 3, 4, 5")};
    Condicoes c;
    c.sql = t.base;
    c.empresa(true);
    if (i->comoRegistro) {
        c.serieCupom(ctx, NivelLinha.serie);
        c.grupos(FlagsLF{.bEntrada = true, .bSaida = true}, grupoCFOP(NivelLinha.cfop));
    }
    c.filtros(NivelLinha, filtro);
    std::unique_ptr<db::Query> q = montar(t, c, t.resto);
    q->open();
    QStringList out;
    for (q->first(); !q->eof(); q->next())
        out << frame::NomeDocumentoLivro(q->fields().at(0)->asString(), q->fields().at(1)->asString(),
                                         q->fields().at(2)->asString(), q->fields().at(3)->asString(),
                                         q->fields().at(4)->asString());
    return out;
}

QString AvisoForaDosItens(const QString& relatorio, const ContextoRelatorio& ctx, const FiltroLF& filtro)
{
    const QStringList documentos = DocumentosForaDosItens(relatorio, ctx, filtro);
    if (documentos.isEmpty())
        return {};
    return QStringLiteral("%1 documento(s) do período com %2 não estão neste relatório: %3. O livro fiscal não tem os "
                          "itens de documentos convertidos no modo clássico ou no modo por CFOP (nem de lançamentos "
                          "feitos no livro). Para incluí-los, converta o período no modo por item.")
        .arg(documentos.size())
        .arg(QString::fromUtf8(imposto(relatorio)->nome), documentos.join(QStringLiteral("; ")));
}

}  // namespace ctb::fiscal_reports
