// The report window's search: checks, the period, the balance rebuild, the
// debit/credit check, the report's generator into its dataset, the layouts and
// the typed ranges; the preview and print checks; the print forms' options.
#include "uCTBRelatoriosNovos.h"
#include "uImprRelatorio.h"

#include "Abort.h"
#include "Controls.h"
#include "DbGrid.h"
#include "Udatamod.h"
#include "uCTBRelatoriosNovosAcumulado.h"
#include "uCTBRelatoriosNovosAnaliticos.h"
#include "uCTBRelatoriosNovosBalancete.h"
#include "uCTBRelatoriosNovosComparativos.h"
#include "uCTBRelatoriosNovosDiferencas.h"
#include "uCTBRelatoriosNovosListagens.h"
#include "uCTBRelatoriosNovosSaldos.h"
#include "uDataCtb.h"
#include "uMensagens.h"
#include "uModoEmpresa.h"
#include "uTextoInteiro.h"

#include <QRadioButton>
#include <QRegularExpression>

namespace ctb::reports {

namespace {

// Takes a search from the window's controls to a filled dataset in the grid, and from there to
// preview, print or export. A click first settles iMeses and the two dates, then the generator
// picked by the report's name fills a dataset in dados, and the level and range filters come last,
// because GerarDadosRelatorio clears the filters of the search before. The dates and the month
// count stay in the window's fields, where the print options read them later. Preview, print and
// the main export first check the dataset that the grid is showing.
QString quatroDigitos(int n) { return QStringLiteral("%1").arg(n, 4, 10, QChar(u'0')); }

// The movement letter of "Lançamentos:".
QString letraMovimento(const QString& lancamentos)
{
    // The comparison is exact, case included, so these texts have to stay equal to the items of
    // the combo box.
    if (lancamentos == u"Com Movimento")
        return QStringLiteral("C");
    if (lancamentos == u"Sem Movimento")
        return QStringLiteral("S");
    // Other texts give an empty letter. The ledger, journal and cost centre generators receive
    // this letter, while the balance generators receive the full text.
    return QString();
}

void mostrarCampo(db::ClientDataSet& d, const char* campo, bool visivel, int largura = 0)
{
    db::Field& f = d.fieldByName(QLatin1String(campo));
    f.setVisible(visivel);
    // A width of 0, the default, leaves the field's present width alone.
    if (largura > 0)
        f.setDisplayWidth(largura);
}

// Adds a condition on the row to what the dataset's filter already asks.
void acrescentarCondicao(db::DataSet& d, std::function<bool(db::DataSet&)> condicao)
{
    // The old handler is moved into the new one, so each call wraps one more condition around the
    // chain. Without the reset in GerarDadosRelatorio, the conditions would pile up from search to
    // search.
    auto anterior = std::move(d.onFilterRecord);
    d.onFilterRecord = [anterior = std::move(anterior), condicao = std::move(condicao)](db::DataSet& ds) {
        // No earlier handler counts as a pass; otherwise the earlier one is tested first and a row
        // it refuses never reaches the new condition.
        return (!anterior || anterior(ds)) && condicao(ds);
    };
}

}  // namespace

// Null while the grid is detached, as it is during a generation or after a debit/credit check that
// stops the search; callers have to test for it.
db::DataSet* TfmCTBRelatoriosNovos::DadosGrade() const { return dsBalancete.dataSet(); }

void TfmCTBRelatoriosNovos::HabilitarSaidas(bool on)
{
    // Print and preview need a report type that has a print form, whereas export needs just a
    // search that went through.
    const bool imprime = on && TemFormImpressao(cbTipoRelatorio->itemIndex());
    btImprimir->setEnabled(imprime);
    btVisualizar->setEnabled(imprime);
    btExportar->setEnabled(on);
}

void TfmCTBRelatoriosNovos::MostrarNaGrade(db::ClientDataSet* d)
{
    // A null dataset detaches the grid, and the test below then skips the move to the first row.
    dsBalancete.setDataSet(d);
    if (d && d->isActive())
        d->first();
}

QString TfmCTBRelatoriosNovos::ListaEmpresas() const { return edEmpresaProc->text(); }

OpcoesBalancete TfmCTBRelatoriosNovos::OpcoesGeradores() const
{
    // A snapshot of the controls, so the generators work on plain values and not on the window.
    OpcoesBalancete o;
    o.ckEmiteConsolidados = ckEmiteConsolidados->isChecked();
    o.ckBalanceteComOrdeDRE = ckBalanceteComOrdeDRE->isChecked();
    o.ckDetalharCentroCusto = ckDetalharCentroCusto->isChecked();
    o.ckComOrdeDRE = ckComOrdeDRE->isChecked();
    o.cbTipoConta = cbTipoConta->text();
    o.cbLancamentos = cbLancamentos->text();
    o.moeda = MoedaJanela();
    return o;
}

QString TfmCTBRelatoriosNovos::MoedaJanela() const
{
    // Padded to two digits as text: 1 becomes "01" and 12 stays "12".
    return QStringLiteral("%1").arg(rxspMoeda->value(), 2, 10, QChar(u'0'));
}

void TfmCTBRelatoriosNovos::btPesquisarClick()
{
    // This notice passes false and the search goes on: the final month is set to the initial one,
    // which makes the interval one month long.
    if (cbPeriodo->text() == u"Intervalo de Meses" && NumeroMes(cbMesFinal->text()) < NumeroMes(cbMes->text())) {
        ug::MostraAviso(QStringLiteral("Mês Final não pode ser anterior ao mês inicial."), false);
        cbMesFinal->setText(cbMes->text());
    }
    if (cbTipoRelatorio->itemIndex() < 0)
        ug::MostraAviso(QStringLiteral("Aviso: \rSelecione um Tipo de Relatório!"), true);
    // PesquisarDados disables the button and can leave by return or by exception. The destructor
    // enables it again on both ways out, so a refused search does not leave the window without its
    // search button.
    struct Religar {
        ui::Button* b;
        ~Religar() { b->setEnabled(true); }
    } religar{btPesquisar};
    // Stops a consolidated search before it starts when there are no companies to consolidate.
    if (ckEmiteConsolidados->isChecked() && ug::dmGlobal->EmpresasConsolidacao().isEmpty())
        ug::MostraAviso(QStringLiteral("Verifique os códigos das Empresas Consolidadas na Empresa Processada. "
                                       "Operação Cancelada."),
                        true);
    // Cleared before the search, so the print form is not handed the period text of an earlier
    // report.
    dados.sPeriodoIMPRESSAO_DRE_ACUMULATIVO.clear();
    // False means that the debit/credit check stopped the search and the grid is detached, so
    // there is nothing to filter.
    if (!PesquisarDados())
        return;
    // The order matters: this call replaces the dataset's filter handler, while
    // AplicarFiltrosIntervalo adds to the one it finds. The other way round, the typed ranges
    // would be lost for the comparative balance sheet.
    FiltrarNiveisBalancoComparativo();
    AplicarFiltrosIntervalo();
}

void TfmCTBRelatoriosNovos::Validacoes()
{
    if (cbMes->text().trimmed().isEmpty()) {
        // Enabled before the notice, since the notice is asked to end the operation.
        btPesquisar->setEnabled(true);
        ug::MostraAviso(QStringLiteral("Aviso: Você deve selecionar um mês!"), true);
    }
}

void TfmCTBRelatoriosNovos::ValidarListaEmpresas()
{
    if (edEmpresaProc->text().trimmed().isEmpty())
        ug::MostraAviso(QStringLiteral("Aviso: operação abortada.\rCódigo da(s) Empresa(s) não informado!"), true);
    // Accepts digits, commas and white space: "1, 2" passes and "1;2" is refused. Being static,
    // the expression is compiled once.
    static const QRegularExpression codigos(QStringLiteral("^[0-9,\\s]*$"));
    if (!codigos.match(edEmpresaProc->text()).hasMatch())
        ug::MostraAviso(QStringLiteral("Aviso: operação abortada.\rInforme somente os códigos das empresas "
                                       "separados por vírgula (Ex.: 1, 2)."),
                        true);
}

// Returns false when the debit/credit check says stop; the other refusals leave through
// MostraAviso. On success the dataset is filled and shown, with the typed ranges still to be
// applied by the caller.
bool TfmCTBRelatoriosNovos::PesquisarDados()
{
    btPesquisar->setEnabled(false);
    Validacoes();
    // A blank period is written back to the control as "Mensal", so the window and the print
    // options show what was really used.
    if (cbPeriodo->text().trimmed().isEmpty())
        cbPeriodo->setText(QStringLiteral("Mensal"));
    const QString periodo = cbPeriodo->text();
    // Sets the number of months covered. An interval counts both ends: months 3 to 6 give 6 - 3 +
    // 1 = 4. Texts not listed here, "Mensal" among them, count as one month.
    if (periodo == u"Trimestral")
        iMeses = 3;
    else if (periodo == u"Semestral")
        iMeses = 6;
    else if (periodo == u"Anual")
        iMeses = 12;
    else if (periodo == u"Intervalo de Meses")
        iMeses = NumeroMes(cbMesFinal->text()) - NumeroMes(cbMes->text()) + 1;
    else
        iMeses = 1;
    // Hidden at the start of a search; GerarDadosAnaliticos shows it again if an analysis is
    // chosen.
    pcDados->setTabVisible(tsTmp, false);
    if (ug::RelatoriosPorListaDeEmpresas())
        ValidarListaEmpresas();

    const int tipo = cbTipoRelatorio->itemIndex();
    // These three reports take the typed dates; the others derive their period from the month, the
    // year and iMeses.
    const bool porDatas = tipo == trRazao || tipo == trDiario || tipo == trMvtoCentroCusto;
    if (porDatas) {
        // Both dates have to be present here, because the two lines below dereference them without
        // a further test.
        if (!deDtInicial->hasDate() || !deDtFinal->hasDate())
            ug::MostraAviso(QStringLiteral("Aviso: operação abortada.\rO período informado é inválido!"), true);
        dDataInicial = *deDtInicial->date();
        dDataFinal = *deDtFinal->date();
    } else {
        // Fills both dates by reference. The combo box counts from 0, hence the + 1, and iMeses
        // has to be settled before this call.
        RetornaPeriodo(dDataInicial, dDataFinal, cbMes->itemIndex() + 1, iMeses, quatroDigitos(rxspExercicio->value()));
    }

    // Done before the debit/credit check and the generator, so that both run after the balances
    // were dealt with. The chart of accounts skips it.
    if (ckAtualizaSaldos->isChecked() && tipo != trPlanoContas) {
        // For the reports by dates, the month and year come from the typed start: 10 March 2024
        // gives 3 and 2024, whatever the month and year controls show.
        const int mes = porDatas ? dDataInicial.month() : cbMes->itemIndex() + 1;
        const int ano = porDatas ? dDataInicial.year() : rxspExercicio->value();
        OpcoesSaldos o;
        o.ckEmiteConsolidados = ckEmiteConsolidados->isChecked();
        o.ckDataProc = ckDataProc->isChecked();
        // Fixed at true, since this block is entered only when the box is checked.
        o.ckAtualizaSaldos = true;
        o.cbMes = cbMes->itemIndex() + 1;  // the month shown, whatever the dates
        o.edCodResumidoIni = edCodResumidoIni->text();
        o.edCodResumidoFin = edCodResumidoFin->text();
        o.edOrdenacaoIni = edOrdenacaoIni->text();
        o.edOrdenacaoFin = edOrdenacaoFin->text();
        CtbVerificarSaldosPeriodo(o, mes, quatroDigitos(ano), MoedaJanela());
    }

    const QString nome = NomeRelatorioNovo(tipo);
    HabilitarSaidas(true);
    // Clears the message of the search before; the other report types skip the check below and
    // would otherwise keep showing it.
    lblMensDiferenca->clear();
    lblMensDiferenca->setVisible(false);
    if (tipo == trBalancete || tipo == trBalanceteAcumulativo) {
        // The check can report a difference and still let the report go on: the label depends on
        // r.rotulo, the stop on r.parar, and the two are tested apart.
        const DiferencaDebCred r =
            VerificaDiferencasDebCred(dDataInicial, dDataFinal, tipo, ImpBalanceteComDiferenca->isChecked());
        if (!r.rotulo.isEmpty()) {
            lblMensDiferenca->setText(r.rotulo);
            lblMensDiferenca->setVisible(true);
        }
        // Undoes the enabling above and empties the grid, so that no earlier report can be printed
        // or exported after a stopped search.
        if (r.parar) {
            HabilitarSaidas(false);
            MostrarNaGrade(nullptr);
            return false;
        }
    }
    GerarDadosRelatorio(nome);
    btPesquisar->setEnabled(true);
    return true;
}

// Reads the controls once, then picks the generator by the report's name. Each branch fills its
// dataset before attaching it to the grid, and the last one takes the names not matched above it.
void TfmCTBRelatoriosNovos::GerarDadosRelatorio(const QString& nome)
{
    const int empresa = ug::dmGlobal->iEmpresaAtiva;
    const int mes = cbMes->itemIndex() + 1;
    const QString ano = quatroDigitos(rxspExercicio->value());
    const QString lista = ListaEmpresas();
    const qint64 codIni = InteiroOuZero(edCodResumidoIni->text()), codFin = InteiroOuZero(edCodResumidoFin->text());
    const int nivel = int(InteiroOuZero(cbNivel->text()));
    const qint64 loteIni = InteiroOuZero(edLotesIni->text()), loteFin = InteiroOuZero(edLotesFin->text());
    const qint64 ccIni = InteiroOuZero(edCcusIni->text()), ccFin = InteiroOuZero(edCcusFin->text());
    const QString ordIni = edOrdenacaoIni->text(), ordFin = edOrdenacaoFin->text();
    const QString tipoCodigo = cbCodConta->text(), lancamentos = cbLancamentos->text(),
                  tipoConta = cbTipoConta->text();
    // Both forms are needed below: the letter for the listings and the text for the balances.
    const QString letra = letraMovimento(lancamentos);
    const OpcoesBalancete opcoes = OpcoesGeradores();

    // The range filters of an earlier search go with it.
    for (db::ClientDataSet* d : {&dados.cdsBalancete, &dados.cdsBalanco, &dados.cdsBalancoComparativo, &dados.cdsDRE,
                                 &dados.cdsDREComparativo})
        d->onFilterRecord = nullptr;
    // Detached before the generators run, so the grid does not follow the rows being written. If a
    // generator fails or the user gives up, it stays empty.
    MostrarNaGrade(nullptr);

    OpcoesListagens listagens;
    listagens.ckEmiteConsolidados = opcoes.ckEmiteConsolidados;
    // The first checked box wins: with both checked, the grouping is by date and account. With
    // neither, the entries are not grouped. The journal below follows the same rule with its own
    // boxes.
    listagens.razao = CkRazaoDataConta->isChecked()      ? Agrupamento::DataConta
                      : CkRazaoDataContaDoc->isChecked() ? Agrupamento::DataContaDocumento
                                                         : Agrupamento::NaoAgrupar;
    listagens.diario = CkDiarioDataConta->isChecked()      ? Agrupamento::DataConta
                       : CkDiarioDataContaDoc->isChecked() ? Agrupamento::DataContaDocumento
                                                           : Agrupamento::NaoAgrupar;
    listagens.EdExFilhosDe = EdExFilhosDe->text();
    listagens.edCodResumidoIni = edCodResumidoIni->text();
    listagens.edCodResumidoFin = edCodResumidoFin->text();
    listagens.edOrdenacaoIni = ordIni;
    listagens.edOrdenacaoFin = ordFin;

    OpcoesComparativos comparativos;
    // Assigns just the base part of the comparative options from the ones already read; the
    // members that OpcoesComparativos adds are set on their own.
    static_cast<OpcoesBalancete&>(comparativos) = opcoes;
    comparativos.rxspExercicio = rxspExercicio->value();
    // Chooses between two generators that fill different datasets, so the grid has to be attached
    // to the one that matches.
    const bool itg = ImpBalancoColITG1000->isChecked();
    const QString indiceDRE = ckDREOrdenacao->isChecked() ? QStringLiteral("PCORDENACAO")
                                                          : QStringLiteral("PCORDENACAODRE");

    if (nome == u"Balancete Acumulativo") {
        GerarBalanceteAcumulativo(dados, opcoes, empresa, mes, iMeses, lista, ano, ordIni, ordFin, tipoCodigo,
                                  lancamentos, tipoConta, codIni, codFin, nivel, nome);
        MostrarNaGrade(&dados.cdsBalancete);
    } else if (nome == u"Balanço Comparativo") {
        if (itg) {
            GerarBalancoComparativoITG1000(dados, comparativos, empresa, mes, iMeses, lista, ano, nome, codIni,
                                           codFin, nivel, ordIni, ordFin, tipoCodigo, lancamentos, tipoConta);
            MostrarNaGrade(&dados.cdsBalancoComparativo);
        } else {
            GerarBalancoComparativo(dados, comparativos, empresa, mes, iMeses, lista, ano, nome, codIni, codFin, nivel,
                                    ordIni, ordFin, tipoCodigo, lancamentos, tipoConta);
            MostrarNaGrade(&dados.cdsBalanco);
        }
    } else if (nome == u"DRE Comparativo") {
        // The layout is set on both datasets before generating, so it holds for either variant. It
        // also undoes the columns that a "DRE Gerencial" or "DRE Acumulativo" search left on
        // cdsDRE.
        for (db::ClientDataSet* d : {&dados.cdsDRE, &dados.cdsDREComparativo}) {
            mostrarCampo(*d, "SLD_ANTERIOR", true);
            mostrarCampo(*d, "ID_SLD_ANTERIOR", true);
            mostrarCampo(*d, "MVTO_DEBITO", false);
            mostrarCampo(*d, "MVTO_CREDITO", false);
            d->setIndexFieldNames(indiceDRE);
        }
        if (itg) {
            GerarDREComparativoITG1000(dados, comparativos, empresa, mes, iMeses, lista, ano, nome, codIni, codFin,
                                       nivel, ordIni, ordFin, tipoCodigo, lancamentos, tipoConta,
                                       ckLetrasDRE->isChecked());
            MostrarNaGrade(&dados.cdsDREComparativo);
        } else {
            GerarDREComparativo(dados, comparativos, empresa, mes, iMeses, lista, ano, nome, codIni, codFin, nivel,
                                ordIni, ordFin, tipoCodigo, lancamentos, tipoConta, ckLetrasDRE->isChecked());
            MostrarNaGrade(&dados.cdsDRE);
        }
    } else if (nome == u"Razão") {
        GerarRazao(dados, listagens, empresa, codIni, codFin, nivel, loteIni, loteFin, ccIni, ccFin, lista, ordIni,
                   ordFin, tipoCodigo, letra, dDataInicial, dDataFinal);
        MostrarNaGrade(&dados.cdsRazao);
    } else if (nome == u"Diário") {
        GerarDiario(dados, listagens, empresa, codIni, codFin, nivel, loteIni, loteFin, ccIni, ccFin, ordIni, ordFin,
                    tipoCodigo, letra, dDataInicial, dDataFinal);
        MostrarNaGrade(&dados.cdsDiario);
    } else if (nome == u"Mvto. Centro Custo/Conta") {
        GerarMvtoCentroCustoConta(dados, listagens, empresa, codIni, codFin, nivel, loteIni, loteFin, ccIni, ccFin,
                                  ordIni, ordFin, tipoCodigo, letra, dDataInicial, dDataFinal);
        MostrarNaGrade(&dados.cdsMvtoCCus);
    } else if (nome == u"Plano de Contas") {
        // Asked before the generator starts; stopsTheOperation is passed for the case of no
        // answer, so a closed question does not count as a choice of order.
        const QString resposta =
            ug::MostraPergunta(QStringLiteral("Qual o tipo de Ordenação do Plano desejada?"),
                               {QStringLiteral("Ordenação"), QStringLiteral("Alfabética")},
                               ui::msg::Unanswered::stopsTheOperation());
        const QString ordem = resposta == u"Ordenação"    ? OrdemPlanoOrdenacao
                              : resposta == u"Alfabética" ? OrdemPlanoAlfabetica
                                                          : QString();
        GerarPlanoContas(dados, listagens, empresa, lista, ordem);
        MostrarNaGrade(&dados.cdsPlanoCtas);
    } else {
        const bool gerencial = nome == u"DRE Gerencial", acumulativo = nome == u"DRE Acumulativo";
        // The index is set for the two reports shown from cdsDRE; the others of this branch are
        // shown from cdsBalancete.
        if (gerencial || acumulativo)
            dados.cdsDRE.setIndexFieldNames(indiceDRE);
        GerarBalancete(dados, opcoes, empresa, mes, iMeses, lista, ano, nome, codIni, codFin, nivel, ordIni, ordFin,
                       tipoCodigo, lancamentos, tipoConta, ckLetrasDRE->isChecked());
        db::ClientDataSet& dre = dados.cdsDRE;
        // The two layouts share cdsDRE, so each sets the prior balance columns explicitly: hidden
        // for "DRE Gerencial", shown for "DRE Acumulativo".
        if (gerencial) {
            mostrarCampo(dre, "PCDESCRICAO", true, 50);
            for (const char* c : {"MVTO_DEBITO", "MVTO_CREDITO", "SLD_ATUAL"})
                mostrarCampo(dre, c, true, 15);
            mostrarCampo(dre, "SLD_ANTERIOR", false);
            mostrarCampo(dre, "ID_SLD_ANTERIOR", false);
        } else if (acumulativo) {
            mostrarCampo(dre, "PCDESCRICAO", true, 40);
            for (const char* c : {"SLD_ANTERIOR", "MVTO_DEBITO", "MVTO_CREDITO", "SLD_ATUAL"})
                mostrarCampo(dre, c, true, 15);
            mostrarCampo(dre, "ID_SLD_ANTERIOR", true);
        }
        // Recomputes the balance indicator from the final SLD_ATUAL of each row. The dataset may
        // be closed after a report that does not use it, hence the test. The controls stay
        // disabled inside this block and are back before the grid is attached.
        if (dre.isActive()) {
            const db::ControlsDisabled parado(dre);
            for (dre.first(); !dre.eof(); dre.next()) {
                dre.edit();
                dre.fieldByName(QStringLiteral("ID_SLD_ATUAL"))
                    .setAsString(frame::RetornaIDSaldo(dre.fieldByName(QStringLiteral("SLD_ATUAL")).asCurrency()));
                dre.post();
            }
        }
        MostrarNaGrade(gerencial || acumulativo ? &dre : &dados.cdsBalancete);
        // Comes last because the horizontal and vertical analyses are built after the balance has
        // been generated.
        GerarDadosAnaliticos();
    }
}

void TfmCTBRelatoriosNovos::GerarDadosAnaliticos()
{
    const QString modo = cbOptRelatorio->text();
    const int empresa = ug::dmGlobal->iEmpresaAtiva;
    const QString ano = quatroDigitos(rxspExercicio->value());
    // Looked up by page and not written as a number, so the title follows the tab if the pages are
    // reordered.
    const int indice = pcDados->indexOf(tsTmp);
    if (modo == u"Horizontal (MM)") {
        pcDados->setTabText(indice, QStringLiteral("Balancete (Horizontal - MM)"));
        GerarBalanceteHorizontal(dados, iMeses, cbMes->itemIndex() + 1, ano);
    } else if (modo == u"Horizontal (AA)") {
        pcDados->setTabText(indice, QStringLiteral("Balancete (Horizontal - AA)"));
        GerarBalanceteHorizontalAA(dados, empresa, ListaEmpresas(), ano);
    } else if (modo == u"Vertical") {
        pcDados->setTabText(indice, QStringLiteral("Balancete (Vertical)"));
        GerarBalanceteVertical(dados, empresa, ListaEmpresas(), ano);
    } else {
        // Without an analysis the tab stays hidden, as PesquisarDados left it.
        return;
    }
    // The dataset is attached and the tab shown after the generator returns, so a failure leaves
    // the tab hidden.
    dsTmp.setDataSet(&dados.cdsTmp);
    pcDados->setTabVisible(tsTmp, true);
}

void TfmCTBRelatoriosNovos::FiltrarNiveisBalancoComparativo()
{
    const QString nivel = cbNivel->text().trimmed();
    // Applies to the comparative balance sheet with a level chosen; in other cases the filters
    // stay as the generator left them.
    if (cbTipoRelatorio->itemIndex() != trBalancoComparativo || nivel.isEmpty())
        return;
    // Both variants are switched off, though just one gets the new filter, so the dataset not in
    // use does not stay filtered from an earlier search.
    dados.cdsBalanco.setFiltered(false);
    dados.cdsBalancoComparativo.setFiltered(false);
    db::ClientDataSet& d = ImpBalancoColITG1000->isChecked() ? dados.cdsBalancoComparativo : dados.cdsBalanco;
    d.setFilter(QString());
    // The level is captured by value because the handler outlives this method. The comparison is
    // between trimmed texts: level "3" keeps "1", "2" and "3" and drops "4".
    d.onFilterRecord = [nivel](db::DataSet& ds) {
        return ds.fieldByName(QStringLiteral("PCNIVEL")).asString().trimmed() <= nivel;
    };
    d.setFiltered(true);
    d.setIndexFieldNames(QStringLiteral("PCORDENACAO"));
}

void TfmCTBRelatoriosNovos::AplicarFiltrosIntervalo()
{
    const QString ordIni = edOrdenacaoIni->text(), ordFin = edOrdenacaoFin->text();
    const QString codIniTexto = edCodResumidoIni->text().trimmed(), codFinTexto = edCodResumidoFin->text().trimmed();
    bool okIni = false, okFin = false;
    // An empty text does not convert, so its flag stays false and that end of the range is open.
    const qint64 codIni = codIniTexto.toLongLong(&okIni), codFin = codFinTexto.toLongLong(&okFin);
    auto ordenacao = [](db::DataSet& ds) { return ds.fieldByName(QStringLiteral("PCORDENACAO")).asString(); };
    for (db::ClientDataSet* d : {&dados.cdsBalancete, &dados.cdsBalanco, &dados.cdsBalancoComparativo, &dados.cdsDRE,
                                 &dados.cdsDREComparativo}) {
        bool filtrar = false;
        if (!ordIni.isEmpty()) {
            // Classifications are compared as text, where a longer text sorts after its own
            // beginning: from "3" on, "3.1" is kept; up to "4", "4" is kept and "4.1" is not.
            acrescentarCondicao(*d, [ordIni, ordenacao](db::DataSet& ds) { return ordenacao(ds) >= ordIni; });
            filtrar = true;
        }
        if (!ordFin.isEmpty()) {
            acrescentarCondicao(*d, [ordFin, ordenacao](db::DataSet& ds) { return ordenacao(ds) <= ordFin; });
            filtrar = true;
        }
        // A code that is no whole number is left out of the filter.
        if (d != &dados.cdsDREComparativo) {
            // Gives the code by reference and returns false for a null one, so rows without an
            // account code drop out as soon as either end of the range is set. The row under test
            // is passed in, as the handler may not rely on a fixed dataset.
            auto codigo = [](db::DataSet& ds, qint64& c) {
                const db::Field& f = ds.fieldByName(QStringLiteral("PCCODIGO"));
                c = f.asInteger();
                return !f.isNull();
            };
            // Each end is a separate condition and includes its limit: 100 to 199 keeps 100 and
            // 199 and drops 200. With one end typed, the other stays open.
            if (okIni) {
                acrescentarCondicao(*d, [codIni, codigo](db::DataSet& ds) {
                    qint64 c = 0;
                    return codigo(ds, c) && c >= codIni;
                });
                filtrar = true;
            }
            if (okFin) {
                acrescentarCondicao(*d, [codFin, codigo](db::DataSet& ds) {
                    qint64 c = 0;
                    return codigo(ds, c) && c <= codFin;
                });
                filtrar = true;
            }
        }
        // The loop covers datasets that this search did not fill; a closed one receives the
        // conditions but is not switched on or moved.
        if (filtrar && d->isActive()) {
            // Switched off and on, so a dataset the generator filtered already
            // takes the new conditions.
            d->setFiltered(false);
            d->setFiltered(true);
            d->first();
        }
    }
}

void TfmCTBRelatoriosNovos::VerificarDadosGrade(const QString& mensagem) const
{
    db::DataSet* d = DadosGrade();
    // The tests run from null to closed to empty, so isEmpty() is asked of an open dataset only.
    if (!d || !d->isActive() || d->isEmpty())
        ug::MostraAviso(mensagem, true);
}

QString TfmCTBRelatoriosNovos::PerguntarTipoImpressao() const
{
    // The last argument is the answer used when there is no choice, an empty text, which
    // btImprimirClick takes as giving up.
    return ug::MostraPergunta(QStringLiteral("Selecione o Tipo de Impressão Desejada."),
                              {QStringLiteral("Rápida"), QStringLiteral("Normal")}, QString());
}

void TfmCTBRelatoriosNovos::btVisualizarClick()
{
    VerificarDadosGrade(QStringLiteral("Aviso: \rNão Existem Dados para Visualização do Relatório!"));
    // An empty mode asks for the preview; btImprimirClick calls the same function with the mode
    // the user chose.
    VisualizarRelatorio(dados, OpcoesImpressaoJanela(), QString(), dados.sPeriodoIMPRESSAO_DRE_ACUMULATIVO);
}

void TfmCTBRelatoriosNovos::btImprimirClick()
{
    // Checked before the question, so the user is not asked how to print an empty report.
    VerificarDadosGrade(QStringLiteral("Aviso: \rNão Existem Dados para Impressão do Relatório!"));
    const QString modo = PerguntarTipoImpressao();
    if (!modo.isEmpty())
        VisualizarRelatorio(dados, OpcoesImpressaoJanela(), modo, dados.sPeriodoIMPRESSAO_DRE_ACUMULATIVO);
}

void TfmCTBRelatoriosNovos::btExportarClick()
{
    VerificarDadosGrade(QStringLiteral("Aviso: \rNão Existem Dados para Exportação do Relatório!"));
    // Exports from the grid and not from a dataset, so it works for whichever report is attached.
    ExportarDados(*dbgdBalancete);
}

void TfmCTBRelatoriosNovos::ExportarExcel2Click() { ExportarDados(*dbgdTmp); }

OpcoesImpressao TfmCTBRelatoriosNovos::OpcoesImpressaoJanela() const
{
    OpcoesImpressao o;
    o.tipoRelatorio = cbTipoRelatorio->itemIndex();
    o.cbTamFonte = cbTamFonte->text();
    o.cbPagIndicador = cbPagIndicador->text();
    o.cbPagina = cbPagina->text();
    o.rxspPagLargura = rxspPagLargura->value();
    o.rxspPagAltura = rxspPagAltura->value();
    o.rxspLivro = rxspLivro->value();
    o.rxspFolha = rxspFolha->value();
    // The dates and the month count are those settled by the last search, while the neighbouring
    // options are read from the controls at this moment.
    o.dDataInicial = dDataInicial;
    o.dDataFinal = dDataFinal;
    o.iMeses = iMeses;
    o.cbPeriodo = cbPeriodo->text();
    o.cbMes = cbMes->text();
    o.cbMesFinal = cbMesFinal->text();
    o.rxspExercicio = rxspExercicio->value();
    o.cbLancamentos = cbLancamentos->text();
    o.cbTipoConta = cbTipoConta->text();
    o.ckImpSldAnteriorBalancete = ckImpSldAnteriorBalancete->isChecked();
    o.ckImpMvtoDebBalancete = ckImpMvtoDebBalancete->isChecked();
    o.ckImpMvtoCreBalancete = ckImpMvtoCreBalancete->isChecked();
    o.ckImpSldAtualBalancete = ckImpSldAtualBalancete->isChecked();
    o.ckIdentaCtaBalancete = ckIdentaCtaBalancete->isChecked();
    o.ckIdentaVertCtaBalancete = ckIdentaVertCtaBalancete->isChecked();
    o.ckQuebraDescCtaBalancete = ckQuebraDescCtaBalancete->isChecked();
    // Taken from the dataset in the grid and not from the check box, so changing the box after a
    // search does not make the print form expect the other variant's columns.
    o.gradeITG1000 = DadosGrade() == &dados.cdsBalancoComparativo || DadosGrade() == &dados.cdsDREComparativo;
    o.ckImpSldAnteriorBalanco = ckImpSldAnteriorBalanco->isChecked();
    o.ckImpMvtoDebBalanco = ckImpMvtoDebBalanco->isChecked();
    o.ckImpMvtoCreBalanco = ckImpMvtoCreBalanco->isChecked();
    o.ckImpSldAtualBalanco = ckImpSldAtualBalanco->isChecked();
    o.ckIdentaCtaBalanco = ckIdentaCtaBalanco->isChecked();
    o.ckComOrdeDRE = ckComOrdeDRE->isChecked();
    o.ckLetrasDRE = ckLetrasDRE->isChecked();
    o.ckDREOrdenacao = ckDREOrdenacao->isChecked();
    o.ckImpPadraoDRE = ckImpPadraoDRE->isChecked();
    o.ckIdentaCtaDRE = ckIdentaCtaDRE->isChecked();
    o.ckIdentaVertDRE = ckIdentaVertDRE->isChecked();
    o.ckRazaoSimples = ckRazaoSimples->isChecked();
    // The listings are the entries', in the company's currency.
    const int tipo = cbTipoRelatorio->itemIndex();
    // For the four listings the currency keeps its initial value from OpcoesImpressao.
    if (tipo != trRazao && tipo != trDiario && tipo != trMvtoCentroCusto && tipo != trPlanoContas)
        o.moeda = MoedaJanela();
    return o;
}

}  // namespace ctb::reports
