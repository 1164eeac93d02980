// The journal (cdsDiario).
#include "Udatamod.h"
#include "uCTBRelatoriosNovosListagens.h"
#include "uCTBRelatoriosNovosListagensComum.h"
#include "uDados.h"
#include "uCTBRelatoriosNovosRastreio.h"

#include <QCoreApplication>

namespace ctb::reports {

using namespace ctb::db;
using namespace listagens;

namespace {

// The journal's statement by the grouping chosen; grouped rows carry zeros and
// blanks where a single entry's values would be.
QString instrucaoDiario(Agrupamento agrupamento, const QString& condicoes)
{
    // An outer join, so an entry whose account is not in the plan is still listed, without
    // description or type. Both days are included. The text ends inside the where clause, so the
    // conditions can follow it directly.
    const QString de = QStringLiteral(
        " from acbm19lc lc left join acbc15pc pc on pc.pacodigo = lc.pacodigo and pc.pccodigo = lc.pccodigo "
        "where lc.lcdatalancamento between :DATA_INI and :DATA_FIN");
    if (agrupamento == Agrupamento::NaoAgrupar)
        return QStringLiteral("select lc.lcdatalancamento as DATA, lc.pccodigo as CONTA, pc.pcdescricao, pc.pctipo, "
                              "lc.lccontrapartida as CONTA_PART, lc.lcdocumento as DOCUMENTO, lc.lclote as LOTE, "
                              "lc.cccodigo as CCUSTO, lc.lcvalordebito as VLR_DEB, lc.lcvalorcredito as VLR_CRED, "
                              "lc.lchistorico as HISTORICO, lc.lcsequencia as SEQUENCIA, "
                              "lc.lccontrapartidaseq as SEQUENCIA_CONTRA") +
               de + condicoes + QStringLiteral(" order by lc.lcdatalancamento, lc.lcsequencia");
    // Every other grouping goes by day and account alone. Two entries on one day debiting account
    // 10 with 100.00 on document A and 50.00 on document B give two rows when documents count,
    // otherwise one of 150.00.
    const bool documento = agrupamento == Agrupamento::DataContaDocumento;
    // The aliases must stay those of the ungrouped statement, since the rows are copied by column
    // name. Description and type are outside the group by, hence max().
    return QStringLiteral("select lc.lcdatalancamento as DATA, lc.pccodigo as CONTA, max(pc.pcdescricao) as "
                          "PCDESCRICAO, max(pc.pctipo) as PCTIPO, 0 as CONTA_PART, ") +
           (documento ? QStringLiteral("lc.lcdocumento") : QStringLiteral("cast('' as varchar(8))")) +
           QStringLiteral(" as DOCUMENTO, 0 as LOTE, 0 as CCUSTO, coalesce(sum(lc.lcvalordebito), 0) as VLR_DEB, "
                          "coalesce(sum(lc.lcvalorcredito), 0) as VLR_CRED, cast('' as varchar(400)) as HISTORICO, "
                          "0 as SEQUENCIA, 0 as SEQUENCIA_CONTRA") +
           de + condicoes + QStringLiteral(" group by lc.lcdatalancamento, lc.pccodigo") +
           (documento ? QStringLiteral(", lc.lcdocumento") : QString()) +
           QStringLiteral(" order by lc.lcdatalancamento, lc.pccodigo") +
           (documento ? QStringLiteral(", lc.lcdocumento") : QString());
}

}  // namespace

// Conditions and their parameters gather in one object, the statement is built around them, and
// its rows are copied into the emptied cdsDiario, which ends on its first row.
void GerarDiario(DadosRelatorio& dados, const OpcoesListagens& opcoes, int empresa, qint64 codResumidoIni,
                 qint64 codResumidoFin, int nivel, qint64 loteIni, qint64 loteFin, qint64 ccustoIni,
                 qint64 ccustoFin, const QString& ordenacaoIni, const QString& ordenacaoFin,
                 const QString& tipoCodigo, const QString& movimento, const QDate& dataInicial,
                 const QDate& dataFinal)
{
    // Filled by position: several neighbours share a type, so two swapped values would still
    // compile.
    const Filtros f{codResumidoIni, codResumidoFin, nivel,        loteIni,    loteFin,     ccustoIni, ccustoFin,
                    ordenacaoIni,   ordenacaoFin,   tipoCodigo,   movimento,  dataInicial, dataFinal};
    ClientDataSet& cds = dados.cdsDiario;
    LimparClientDataSet(cds);
    const SelecaoEmpresas sel = EmpresasSemLista(empresa, opcoes.ckEmiteConsolidados);

    Progresso progresso(int(dataInicial.daysTo(dataFinal)));
    frame::Condicoes c;
    CondicaoEmpresas(c, sel, QStringLiteral("lc"));
    CondicoesConta(c, f);
    CondicoesLancamento(c, f, Listagem::Diario);
    const auto quMvto = ug::CriarIbQuery();
    RastrearConsulta(*quMvto, QStringLiteral("quMvto"));
    // Bound by name to the two days in instrucaoDiario's where clause.
    c.params.emplace_back(QStringLiteral("DATA_INI"), dataInicial);
    c.params.emplace_back(QStringLiteral("DATA_FIN"), dataFinal);
    AbrirComCondicoes(*quMvto, instrucaoDiario(opcoes.diario, c.sql), c, QStringLiteral("Movimento: \r"));

    // The statement's columns are the dataset's, by name.
    std::vector<std::pair<Field*, const Field*>> pares;
    // The fields are paired once, before the loop, so no name is looked up per row. A field added
    // to cdsDiario needs a column of that name in both statements.
    for (Field* destino : cds.fields())
        pares.emplace_back(destino, &quMvto->fieldByName(destino->fieldName()));
    {
        db::ControlsDisabled semControles(cds);
        for (quMvto->first(); !quMvto->eof(); quMvto->next()) {
            cds.append();
            for (auto& [destino, origem] : pares)
                destino->setValue(origem->value());
            cds.post();
            // Pending events run after each row, which keeps the window alive but also lets other
            // handlers run while cdsDiario is only partly filled.
            QCoreApplication::processEvents();
        }
    }
    progresso.avancar();
    cds.first();
}

}  // namespace ctb::reports
