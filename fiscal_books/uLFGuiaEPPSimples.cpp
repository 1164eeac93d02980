#include "uLFGuiaEPPSimples.h"

#include "Controls.h"
#include "DbControls.h"
#include "Field.h"
#include "Udatamod.h"
#include "uDataCtb.h"
#include "uLFGuiaEPPImpressao.h"

#include <QGridLayout>
#include <QStyle>

namespace ctb::fiscal_books {

ui::FormVar<TfmLFGuiaEPPSimples> fmLFGuiaEPPSimples;

const std::vector<PaginaGuiaEPP>& PaginasGuiaEPPSimples()
{
    static const std::vector<PaginaGuiaEPP> p = {
        {"tsInformacoes",
         "Informações Gerais",
         {{"EGSAIDASANOANTERIOR", "01. Receita Bruta do Ano Anterior:"},
          {"EGSAIDASMESREFERENCIA", "02. Receita Bruta Acumulada:"}}},
        {"tsResumo",
         "Resumo Operações e Prestações",
         {{"EGENTRADASCOMICMS", "03. Entradas Totais de Mercadorias e Serviços:"},
          {"EGSAIDASCOMICMS", "04. Saídas Totais de Mercadorias:"},
          {"EGDEBITOSAIDA", "05. Débito por Imporação, Pagamento Antecipado e Responsabilidade:"},
          {"EGCREDITOCOMPENSADO", "06. Pagamentos na Ocorrência do Fato Gerador:"},
          {"EGCREDITOOUTROS", "06.a Pagamentos na Ocorrência do Fato Gerador"},
          {"EGDEBITOVENC", "07. Débitos Próprios Vencidos na Ocorrência do Fato Gerador e Não Pagos:"},
          {"EGDEBITOOUTROS", "07.a Débitos Próprios Vencidos na Ocorrência do Fato Gerador e Não Pagos:"}}},
        {"tsDespesas",
         "Despesas",
         {{"EGDESPESAMES", "08. Total de Despesas do Mês:"},
          {"EGMEDIAEMPREGADOS", "09. Número de Empregados:"},
          {"EGFOLHASALARIO", "10. Folha de Salários"}}},
        {"tsReceitaBruta",
         "Receita Bruta do Mês Referência",
         {{"EGRECEITABRUTA", "11. Receita Bruta Mensal"},
          {"EGRECEITABRUTATOTAL", "11.a Receita Bruta Mensal (Total Empresa)"}}},
        {"tsExcluir",
         "Valores a Excluir da Receita Bruta Mensal",
         {{"EGPRESTACAOSERVICO", "12. Prestação de Serviço na Competência dos Municípios:"},
          {"EGSAIDAISENCAO", "13. Saídas com Inseção, Imunidade, Não-inicidência e Suspensão do ICMS:"},
          {"EGSAIDAREDUCAO", "14: Saídas de Mercadorias com Redução de Base de Cálculo:"},
          {"EGSAIDASUBSTITUICAO", "15: Saídas de Merc. com Regime ST e com ICMS Devido Antecipadamente:"},
          {"EGSAIDADIFERIDO", "16. Saídas de Mercadorias com Diferimento:"},
          {"EGDEBITOSUBSTITUICAO", "17. Débito de Responsabilidade por Substituição Tributária:"},
          {"EGTOTALDEDUCAO", "17.a Total de Valores a Excluir da Receita Bruta Mensal:"}}},
        {"tsCalculoReceita",
         "Cálculo da Receita Bruta Mensal",
         {{"EGRECEITATRIBUTAVEL", "18. Receita Bruta Mensal Tributável:"}}},
        {"tsCalculoImposto",
         "Cálculo do Imposto a Recolher",
         {{"EGICMSCALCULADO", "19. Valor do ICMS Calculado:"},
          {"EGAPOSDEVEDORICMS", "20. ICMS Diferido do Mês Anterior:"},
          {"EGAPOSATUALIZACAOMONETARIA", "21. Atualização Monetária Campo 20:"},
          {"EGAPOSICMSPROPRIO", "22. ICMS a Recolher Próprio"},
          {"EGAPOSICMSSUBSTITUICAO", "23. ICMS a Recolher Resp. de ST"},
          {"EGAPOSDEVEDORDIFERIDO", "24. ICMS Diferido a Transportar:"}}},
    };
    return p;
}

TfmLFGuiaEPPSimples::TfmLFGuiaEPPSimples()
    : TfmLFGuiaEPPComum(QStringLiteral("fmLFGuiaEPPSimples"), QStringLiteral("Plf26 - Guia de EPP Simples"), PaginasGuiaEPPSimples())
{
    // The button sits beside field 18 and follows it in the tab order.
    ui::DbEdit* receita = edit(QStringLiteral("EGRECEITATRIBUTAVEL"));
    QWidget* folha = receita->parentWidget();
    bbCalcFaixa = new ui::Button(QStringLiteral("bbCalcFaixa"), QString(), folha);
    bbCalcFaixa->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    bbCalcFaixa->setAccessibleName(QStringLiteral("Calcular faixa"));
    static_cast<QGridLayout*>(folha->layout())->addWidget(bbCalcFaixa, 0, 2);
    setTabOrder(receita, bbCalcFaixa);
    bbCalcFaixa->OnClick = [this] { CalcularFaixa(); };
    // Room for the longest captions; the seven page tabs scroll.
    resize(900, 440);
}

void TfmLFGuiaEPPSimples::calcular(db::DataSet& guia, const QDate& periodo, int empresa)
{
    CalculoEPPSimples(guia, periodo, QStringLiteral("%1").arg(empresa, 2, 10, QLatin1Char('0')));
}

FormularioEPP TfmLFGuiaEPPSimples::formulario(bool, bool) const { return FormularioEPP::Simplificado; }

void TfmLFGuiaEPPSimples::CalcularFaixa()
{
    db::Query& q = frame::dmCtb->quLFGuiaEPP;
    if (!q.isActive() || q.isEmpty())
        return;
    if (q.state() == db::DataSetState::Browse)
        q.edit();
    CalcularICMSEPPSimples(q);
}

ui::Form* InstanciaLFGuiaEPPSimples() { return ui::formInstance(fmLFGuiaEPPSimples); }

}  // namespace ctb::fiscal_books
