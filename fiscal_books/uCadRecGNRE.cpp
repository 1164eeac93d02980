#include "uCadRecGNRE.h"

#include "DbControls.h"
#include "DbGrid.h"
#include "uControlesJanela.h"
#include "uDataCtb.h"
#include "uLFGNREReceitas.h"
#include "uPesquisaGeral.h"
#include "uRegistro.h"

namespace ctb::fiscal_books {

ui::FormVar<TfmCadRecGNRE> fmCadRecGNRE;

namespace {

RegisterDescription descricaoVinculos()
{
    RegisterDescription d;
    d.nome = QStringLiteral("fmCadRecGNRE");
    d.titulo = QStringLiteral("Vínculo da Classificação Fiscal com o Convênio da GNRE");
    d.dados = []() -> db::Query& { return frame::dmCtb->quClasRecGNRE; };
    d.campoCodigo = QStringLiteral("RECODIGO");
    d.tabela = QStringLiteral("AFVC12RECGNRE");
    d.colunaProximo = QStringLiteral("RECODIGO");
    d.mascara = QStringLiteral("000");
    d.maior = 999;
    d.tipoPesquisa = 17;
    d.colunaPesquisa = QStringLiteral("RECODIGO");
    d.novo = RegisterDescription::Novo::InserirRegistro;
    d.excluir = RegisterDescription::Excluir::ExcluirRegistro;
    d.guardaPosicao = true;
    // The window may show one classification's links only; the chosen one may be another's.
    d.antesDeLocalizar = [](RegisterWindow&) { frame::dmCtb->AbreClasRecGNRE(QString()); };
    return d;
}

}  // namespace

TfmCadRecGNRE::TfmCadRecGNRE() : RegisterWindow(descricaoVinculos())
{
    // Opened from the classification register, which stays on top: it would hide it.
    setFormStyle(ui::FormStyle::StayOnTop);
    setPosition(ui::Position::ScreenCenter);
    dbedCodigoCF = ledger::CampoLigado(this, &dsRegistro, "dbedCodigoCF", "RECODIGO_CF");
    bbPesquisarCF = ledger::BotaoComDica(this, "bbPesquisarCF", "...", "Pesquisar");
    bbPesquisarCF->setFixedWidth(28);
    dbtxNumeroCF = new ui::DbText(QStringLiteral("dbtxNumeroCF"), this);
    dbtxNumeroCF->setDataSource(&dsRegistro);
    dbtxNumeroCF->setDataField(QStringLiteral("NUMERO_CF"));
    dbcbEstado = new ui::DbComboBox(QStringLiteral("dbcbEstado"), ui::ComboStyle::DropDownList, this);
    // Empty or one of the states.
    dbcbEstado->setItems(QStringList{QString()} + UnidadesFederacao());
    dbcbEstado->setDataSource(&dsRegistro);
    dbcbEstado->setDataField(QStringLiteral("REESTADO"));
    dbedConvenio = ledger::CampoLigado(this, &dsRegistro, "dbedConvenio", "RECONVENIO");
    dbedConvenio->setMinimumWidth(240);

    adicionarLinha(QStringLiteral("Código CF"), {dbedCodigoCF, bbPesquisarCF, dbtxNumeroCF});
    adicionarLinha(QStringLiteral("Estado"), {dbcbEstado});
    adicionarLinha(QStringLiteral("Convênio GNRE"), {dbedConvenio});
    definirGrade(QStringLiteral("Cadastradas"), {QStringLiteral("RECODIGO"), QStringLiteral("RECODIGO_CF"),
                                                 QStringLiteral("REESTADO"), QStringLiteral("RECONVENIO")});
    resize(620, 480);

    bbPesquisarCF->OnClick = [this] { PesquisarClassificacao(); };
    // A new link belongs to the classification the window was opened on.
    bbNovo->OnClick = [this] {
        Novo([this](db::DataSet& d) { d.fieldByName(QStringLiteral("RECODIGO_CF")).setValue(codigoClassificacao); });
    };
}

void TfmCadRecGNRE::PesquisarClassificacao()
{
    QString codigo, nada1, nada2;
    if (!ug::SelecionaPesquisaGeral(26, codigo, nada1, nada2, QStringLiteral("CODIGO")))
        return;
    db::Query& q = dados();
    if (q.state() == db::DataSetState::Browse)
        q.edit();
    q.fieldByName(QStringLiteral("RECODIGO_CF")).setValue(codigo.toLongLong());
}

ui::Form* InstanciaCadRecGNRE() { return ui::formInstance(fmCadRecGNRE); }

TfmCadRecGNRE& AbreVinculosGNRE(qint64 classificacao)
{
    TfmCadRecGNRE* f = ui::formInstance(fmCadRecGNRE);
    f->codigoClassificacao = classificacao;
    frame::dmCtb->AbreClasRecGNRE(QString::number(classificacao));
    f->Show();
    return *f;
}

}  // namespace ctb::fiscal_books
