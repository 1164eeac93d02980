// The correlated window's tree: one node per day of the active company's
// entries in a period, under it one node per group and lot with its value.

#include "uCtbLancamentoCorrelacionados.h"

#include "Controls.h"
#include "PtBr.h"
#include "Statement.h"
#include "Udatamod.h"
#include "uCtbCorrelacionadosComum.h"

namespace ctb::ledger {

using correlacionados::mostrarFalha;

void TfmCtbLancamentoCorrelacionados::MontarArvore(const QDate& inicio, const QDate& fim, int lote)
{
    tvLctos->beginUpdate();
    struct Volta {
        ui::TreeView* t;
        ~Volta() { t->endUpdate(); }
    } volta{tvLctos};
    tvLctos->clearNodes();
    cdsArvore.emptyDataSet();
    QTreeWidgetItem* raiz = tvLctos->addNode(nullptr, QStringLiteral("Lançamentos Correlacionados"));
    try {
        // Entries without a group come together as group 0 per lot and day.
        QString sql = QStringLiteral(
            "select LCDATALANCAMENTO, coalesce(LCRECODIGO, 0), coalesce(LCLOTE, 0), sum(LCVALORDEBITO), "
            "sum(LCVALORCREDITO) from ACBM19LC where PACODIGO = :emp and LCDATALANCAMENTO between :ini and :fim");
        if (lote > 0)
            sql += QStringLiteral(" and LCLOTE = :lote");
        sql += QStringLiteral(" group by 1, 2, 3 order by 1, 2, 3");
        db::Statement s(ug::dmGlobal->Database1, sql);
        s.setParam(QStringLiteral("emp"), ug::dmGlobal->iEmpresaAtiva);
        s.setParam(QStringLiteral("ini"), inicio);
        s.setParam(QStringLiteral("fim"), fim);
        if (lote > 0)
            s.setParam(QStringLiteral("lote"), lote);
        s.execute();
        QDate dia;
        QTreeWidgetItem* noDia = nullptr;
        while (s.fetch()) {
            if (!noDia || s.value(0).asDate() != dia) {
                dia = s.value(0).asDate();
                noDia = tvLctos->addNode(raiz, dia.toString(QStringLiteral("dd/MM/yyyy")));
            }
            const Currency debito = s.value(3).isNull() ? Currency() : s.value(3).asCurrency();
            const Currency credito = s.value(4).isNull() ? Currency() : s.value(4).asCurrency();
            const Currency valor = debito > Currency() ? debito : credito > Currency() ? credito : Currency();
            QTreeWidgetItem* no = tvLctos->addNode(
                noDia, QString::number(s.value(2).asInt()).trimmed() + QStringLiteral(" - R$")
                           + ptbr::formatNumber(valor, QStringLiteral("###,###,##0.00")));
            cdsArvore.append();
            cdsArvore.fieldByName(QStringLiteral("Nodo")).setAsInteger(ui::TreeView::nodeId(no));
            cdsArvore.fieldByName(QStringLiteral("ReCodigo")).setAsInteger(s.value(1).asInt());
            cdsArvore.post();
        }
    } catch (const std::exception& e) {
        raiz->setExpanded(true);
        mostrarFalha(e);
    }
    raiz->setExpanded(true);
}

void TfmCtbLancamentoCorrelacionados::AbrirNodo(QTreeWidgetItem* nodo)
{
    if (!nodo || !cdsArvore.locate(QStringLiteral("Nodo"), {db::Value(ui::TreeView::nodeId(nodo))}))
        return;
    const int grupo = int(cdsArvore.fieldByName(QStringLiteral("ReCodigo")).asInteger());
    if (grupo <= 0)
        return;
    try {
        CarregarGrupo(grupo, false);
    } catch (const std::exception& e) {
        mostrarFalha(e);
    }
}

}  // namespace ctb::ledger
