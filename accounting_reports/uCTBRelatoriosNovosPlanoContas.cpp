// The chart-of-accounts listing (cdsPlanoCtas).
#include "Abort.h"
#include "DataSet.h"
#include "Udatamod.h"
#include "uCTBRelatoriosNovosListagens.h"
#include "uCTBRelatoriosNovosListagensComum.h"
#include "uDados.h"
#include "uLog.h"
#include "uMensagens.h"

#include <QSet>
#include <stdexcept>

namespace ctb::reports {

using namespace ctb::db;

namespace {

const QString Marca = QStringLiteral("[TfmCTBRelatoriosNovos.GerarPlanoContas]");

// Accepts spaces at either end but no other stray text: " 12 " gives 12, while "12a" or an empty
// text throws with the text quoted as it was typed.
qint64 inteiro(const QString& texto)
{
    bool ok = false;
    const qint64 n = texto.trimmed().toLongLong(&ok);
    if (!ok)
        throw DataSetError(QStringLiteral("\"%1\" não é um número inteiro válido.").arg(texto));
    return n;
}

// Only the two orders the window offers reach the statement.
QString clausulaOrdem(const QString& ordem)
{
    // Both sides are trimmed for the comparison, but the constant itself is returned, never the
    // caller's text. An empty order means the classification order, and an unknown one throws
    // before any statement is built.
    const QString o = ordem.trimmed();
    if (o.isEmpty() || o == OrdemPlanoOrdenacao.trimmed())
        return OrdemPlanoOrdenacao;
    if (o == OrdemPlanoAlfabetica.trimmed())
        return OrdemPlanoAlfabetica;
    throw std::invalid_argument("ordem do plano de contas desconhecida: " + ordem.toStdString());
}

// Empties cdsPlanoCtas, opens q with the conditions taken from the options, and copies its rows
// one by one, dropping those under the accounts listed in EdExFilhosDe. It handles no errors
// itself: GerarPlanoContas does.
void gerar(DadosRelatorio& dados, const OpcoesListagens& opcoes, int empresa, const QString& listaEmpresas,
           const QString& ordem, Query& q)
{
    ClientDataSet& cds = dados.cdsPlanoCtas;
    LimparClientDataSet(cds);
    cds.fieldByName(QStringLiteral("PCORDENACAO"))
        .setEditMask(ug::dmGlobal->sMascaraConta.trimmed() + QStringLiteral(";0;_"));
    // The last argument is the consolidation switch, for which GerarRazao passes its check box.
    // Here it is fixed at false, so each company keeps its own accounts.
    const SelecaoEmpresas sel = SelecionarEmpresas(empresa, listaEmpresas, false);

    frame::Condicoes c;
    listagens::CondicaoEmpresas(c, sel, QStringLiteral("pc"));
    // The coalesce makes null count as empty, so an account lacking either a classification or a
    // description is not listed.
    c.sql += QStringLiteral(" and coalesce(pc.pcordenacao, '') <> '' and coalesce(pc.pcdescricao, '') <> ''");
    // The start box alone switches the range on. Once it is filled, both ends go through inteiro,
    // so an end that is not a number throws instead of widening the range.
    if (!opcoes.edCodResumidoIni.isEmpty())
        c.sql += QStringLiteral(" and pc.pccodigo between %1 and %2")
                     .arg(c.bind(inteiro(opcoes.edCodResumidoIni)), c.bind(inteiro(opcoes.edCodResumidoFin)));
    // Classifications are compared as text, not as numbers: with "1" and "2" as limits, "10" is
    // inside the range.
    if (!opcoes.edOrdenacaoIni.isEmpty())
        c.sql += QStringLiteral(" and pc.pcordenacao between cast(%1 as varchar(400)) and cast(%2 as varchar(400))")
                     .arg(c.bind(opcoes.edOrdenacaoIni), c.bind(opcoes.edOrdenacaoFin));
    // In company-list mode each company's chart follows the other's.
    const QString sql = QStringLiteral("select pc.pccodigo, pc.pcdescricao, pc.pcnivel, pc.pctipo, pc.pcordenacao, "
                                       "pc.cccodigo from ACBC15PC pc where 1 = 1") +
                        c.sql + QStringLiteral(" order by ") +
                        (sel.lista ? QStringLiteral("pc.pacodigo, ") : QString()) + clausulaOrdem(ordem);
    q.setSql(sql);
    c.applyTo(q);
    // Shown before the query opens, so the statement can be read even when opening it fails.
    if (ug::dmGlobal->bDetectarErroSQL)
        ug::MostraAvisoExtenso(QStringLiteral("SQL Plano de Contas"), ug::GetSQLtextComParametros(q), false,
                               QStringLiteral("Confirmação"));
    q.open();

    // Codes are separated by semicolons. Unlike in inteiro, a part that is not a number is passed
    // over silently: "12; x;;40" gives 12 and 40.
    QSet<qint64> excluir;
    for (const QString& codigo : opcoes.EdExFilhosDe.split(u';', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 n = codigo.trimmed().toLongLong(&ok);
        if (ok)
            excluir.insert(n);
    }
    const Field& codigo = q.fieldByName(QStringLiteral("PCCODIGO"));
    const Field& descricao = q.fieldByName(QStringLiteral("PCDESCRICAO"));
    const Field& nivel = q.fieldByName(QStringLiteral("PCNIVEL"));
    const Field& tipo = q.fieldByName(QStringLiteral("PCTIPO"));
    const Field& ordenacao = q.fieldByName(QStringLiteral("PCORDENACAO"));
    const Field& centroCusto = q.fieldByName(QStringLiteral("CCCODIGO"));
    Field& fCodigo = cds.fieldByName(QStringLiteral("PCCODIGO"));
    Field& fDescricao = cds.fieldByName(QStringLiteral("PCDESCRICAO"));
    Field& fNivel = cds.fieldByName(QStringLiteral("PCNIVEL"));
    Field& fTipo = cds.fieldByName(QStringLiteral("PCTIPO"));
    Field& fOrdenacao = cds.fieldByName(QStringLiteral("PCORDENACAO"));
    // The names differ by one letter: the table's CCCODIGO goes into the listing's CCODIGO.
    Field& fCentroCusto = cds.fieldByName(QStringLiteral("CCODIGO"));

    // A listed account is written; the rows right after it one level down are
    // left out, up to the first row of another level.
    int nivelPulado = 0;  // 0: none
    {
        // Lasts until the inner block closes, so the controls are back before cds.first() and also
        // when a row throws.
        db::ControlsDisabled semControles(cds);
        for (q.first(); !q.eof(); q.next()) {
            // Text that is not a number gives level 0.
            const int n = nivel.asString().trimmed().toInt();
            // With a listed account at level 2, nivelPulado is 3. Following rows at levels 3, 3,
            // 4, 3 give two left out, then the 4 written, which resets nivelPulado to 0, so the
            // last 3 is written too.
            const bool pular = nivelPulado != 0 && n == nivelPulado;
            if (!pular) {
                nivelPulado = 0;
                cds.append();
                fCodigo.setValue(codigo.value());
                fDescricao.setAsString(descricao.asString().trimmed());
                fNivel.setValue(nivel.value());
                fTipo.setValue(tipo.value());
                fOrdenacao.setValue(ordenacao.value());
                fCentroCusto.setValue(centroCusto.value());
                cds.post();
            }
            // Tested for left-out rows as well: a listed account that is itself skipped at level 3
            // moves the skipped level to 4.
            if (excluir.contains(codigo.asInteger()))
                nivelPulado = n + 1;
        }
    }
    cds.first();
}

}  // namespace

void GerarPlanoContas(DadosRelatorio& dados, const OpcoesListagens& opcoes, int empresa, const QString& listaEmpresas,
                      const QString& ordem)
{
    const auto q = ug::CriarIbQuery();
    try {
        gerar(dados, opcoes, empresa, listaEmpresas, ordem, *q);
    } catch (const Abort&) {
        // Abort passes to the caller without a message. This handler must stay ahead of the
        // general one, because the first that matches is taken.
        throw;
    } catch (const std::exception& e) {
        // Other errors stop here: they are logged and shown, and the function returns normally.
        // The caller gets no sign of failure, and cdsPlanoCtas may hold only the rows posted so
        // far.
        const QString mensagem = ug::TratarExcecao(e);
        ug::Log(Marca, QStringLiteral(" EXCEPTION --> ") + mensagem);
        ug::MostraErro(QStringLiteral("Erro: ") + mensagem);
    }
}

}  // namespace ctb::reports
