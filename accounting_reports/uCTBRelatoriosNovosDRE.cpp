/*
 * Builds the income statement in two stages, first in cdsBalancete and then in cdsDRE. GerarDRE
 * splits the period into blocks, appends every result account once per block with figures from the
 * balances or from the closing entries, and rolls each block up before starting the next.
 * MontarDRE then copies the rows to cdsDRE with a print flag, sorts and filters them and, when
 * asked, has ComporLetrasDRE fill in the lettered totals. The order matters: the copy needs
 * rolled-up balances, and the letters are summed over copied rows. Both datasets are shared
 * through DadosRelatorio.
 */
#include "uCTBRelatoriosNovosDRE.h"

#include "Abort.h"
#include "Statement.h"
#include "Udatamod.h"
#include "uCTBRelatoriosNovosSaldos.h"
#include "uDados.h"
#include "uDataCtb.h"
#include "uJanela.h"
#include "uLog.h"
#include "uMensagens.h"
#include "uTextos.h"
#include "uValores.h"
#include "uCTBRelatoriosNovosRastreio.h"

#include <QCoreApplication>

namespace ctb::reports {

using namespace ctb::db;

namespace {

const QString Marca = QStringLiteral("[TfmCTBRelatoriosNovos.GerarBalancete]");
// This row of dashes in PCLETRA means the same as an empty column: the line has no letters to add
// up.
const QString SemLetras = QStringLiteral("- - - - - - - - -");

// Pads the year to four digits, so 987 becomes "0987".
QString anoTexto(int ano) { return QStringLiteral("%1").arg(ano, 4, 10, QLatin1Char('0')); }
QString dataTexto(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// Shows the statement only when SQL diagnostics are switched on, with one "name = value" line per
// parameter because the text itself holds only placeholders.
void mostrarSql(const QString& titulo, const QString& sql, const ug::Params& params)
{
    if (!ug::dmGlobal->bDetectarErroSQL)
        return;
    QString texto = sql;
    for (const auto& [nome, valor] : params)
        texto += QStringLiteral("\r%1 = %2").arg(nome, valor.asString());
    ug::MostraAvisoExtenso(titulo, texto, false);
}

// One block of an income statement: its month number, year and days; its last
// day's closing entries tell whether it was closed.
struct BlocoDRE {
    // `mes` labels the block and need not be a calendar month: the accumulated statement uses its
    // last month plus one, so a period ending in December gets 13. Take calendar dates from
    // `inicio` and `fim`.
    int mes = 0, ano = 0;
    QDate inicio, fim;
};

}  // namespace

// ---------------------------------------------------------------- closing entries

std::set<int> EmpresasComEncerramento(const SelecaoEmpresas& empresas, const QDate& de, const QDate& ate)
{
    if (!de.isValid() || !ate.isValid())
        ug::MostraAviso(QStringLiteral("Erro: Data Inválida!"), true);
    const ug::Filtro condicao = empresas.condicao(QStringLiteral("lc"));
    // One row per company that has closing entries (LCID 'E') in the range, both ends included.
    const QString sql = QStringLiteral("select lc.pacodigo, coalesce(count(*), 0) from acbm19lc lc where ") +
                        condicao.sql +
                        QStringLiteral(" and coalesce(lc.lcid, '') = 'E' and lc.lcdatalancamento between :DT_INI "
                                       "and :DT_FIN group by lc.pacodigo");
    Statement s(ug::dmGlobal->Database1, sql);
    for (const auto& [nome, valor] : condicao.params)
        s.setParam(nome, valor);
    s.setParam(QStringLiteral("DT_INI"), de);
    s.setParam(QStringLiteral("DT_FIN"), ate);
    s.execute();
    std::set<int> r;
    // When consolidated, a single closed company is enough to put 999 in the set. With companies 1
    // and 2 selected and only 2 closed, the result is {999}, and GerarDRE then treats the merged
    // accounts as closed.
    while (s.fetch())
        if (s.value(1).asInt() > 0)
            r.insert(empresas.consolidado ? 999 : int(s.value(0).asInt()));
    return r;
}

// Sums the closing entries by company and account. The key has to match ContaConsulta's company
// and code, which is why the consolidated query selects the literal 999 and groups by account
// alone.
std::map<std::pair<int, qint64>, SomaEncerramento> quSldAnterior(const SelecaoEmpresas& empresas, const QDate& de,
                                                                 const QDate& ate)
{
    const ug::Filtro condicao = empresas.condicao(QStringLiteral("lc"));
    const QString empresa = empresas.consolidado ? QStringLiteral("999") : QStringLiteral("lc.pacodigo");
    const QString sql =
        QStringLiteral("select ") + empresa +
        QStringLiteral(", lc.pccodigo, sum(coalesce(lc.lcvalordebito, 0)) as DEBITO, "
                       "sum(coalesce(lc.lcvalorcredito, 0)) as CREDITO from acbm19lc lc where ") +
        condicao.sql +
        QStringLiteral(" and coalesce(lc.lcid, ' ') = 'E' and lc.lcdatalancamento between :DT_INI and :DT_FIN "
                       "group by ") +
        (empresas.consolidado ? QStringLiteral("lc.pccodigo") : QStringLiteral("lc.pacodigo, lc.pccodigo"));
    // The company condition's parameters are copied first because the dates join them; the same
    // list serves the diagnostic text and the execution.
    ug::Params params = condicao.params;
    params.emplace_back(QStringLiteral("DT_INI"), Value(de));
    params.emplace_back(QStringLiteral("DT_FIN"), Value(ate));
    mostrarSql(QStringLiteral("Saldo Anterior: "), sql, params);
    Statement s(ug::dmGlobal->Database1, sql);
    ExecutarRastreado(s, QStringLiteral("quSldAnterior"), params);
    std::map<std::pair<int, qint64>, SomaEncerramento> r;
    while (s.fetch())
        r[{int(s.value(0).asInt()), s.value(1).asInt()}] = {s.value(2).asCurrency(), s.value(3).asCurrency()};
    return r;
}

// A closing entry cancels an account's balance, so reversing it gives the balance back. An account
// closed by a credit of 1500.00 has debit 0 and credit 1500.00: `atual` becomes -(0 - 1500.00) =
// 1500.00, `debito` 1500.00 and `credito` 0. `anterior` is not set here.
ValoresConta ValoresEncerramento(const SomaEncerramento& soma)
{
    ValoresConta v;
    v.atual = -ug::Trunc2Casas(soma.debito - soma.credito);
    v.debito = ug::Trunc2Casas(soma.credito);
    v.credito = ug::Trunc2Casas(soma.debito);
    return v;
}

// ---------------------------------------------------------------- the DRE kinds

bool GerarDRE(DadosRelatorio& dados, const OpcoesBalancete& opcoes, const SelecaoEmpresas& empresas, int empresa,
              int mesInicial, int meses, int ano, const QString& tipoRelatorio, const SelecaoRelatorio& selecao,
              bool comporLetras)
{
    // Cleared before the kind is checked, so the period text of an earlier accumulated statement
    // does not survive into another kind of report.
    dados.sPeriodoIMPRESSAO_DRE_ACUMULATIVO.clear();
    const bool gerencial = tipoRelatorio == u"DRE Gerencial";
    // For other kinds the caller gets false, with no rows appended and cdsDRE untouched.
    if (!gerencial && tipoRelatorio != u"DRE Acumulativo")
        return false;

    QDate inicio, fim;
    RetornaPeriodo(inicio, fim, mesInicial, meses, anoTexto(ano));
    std::vector<BlocoDRE> blocos;
    if (gerencial) {
        ug::Log(Marca, QStringLiteral("sOpcao <> \"DRE Acumulativo\""));
        ug::Log(Marca, QStringLiteral("iMeses:") + QString::number(meses));
        // Month by month, each closed when its own last day carries closing entries.
        for (int n = 0, mes = mesInicial, a = ano; n < meses; ++n) {
            BlocoDRE b{mes, a, {}, {}};
            RetornaPeriodo(b.inicio, b.fim, mes, 1, anoTexto(a));
            blocos.push_back(b);
            // The year moves with the month: four months from November 2023 give 11/2023, 12/2023,
            // 1/2024 and 2/2024.
            if (++mes > 12) {
                mes = 1;
                ++a;
            }
        }
    } else {
        // One block numbered after the period's last month; it was closed when
        // that month's last day carries closing entries, so a closed year's
        // figures come back whatever month the period starts in.
        blocos.push_back({fim.month() + 1, fim.year(), inicio, fim});
        dados.sPeriodoIMPRESSAO_DRE_ACUMULATIVO =
            QStringLiteral("Período: ") + dataTexto(inicio) + QStringLiteral(" a ") + dataTexto(fim);
    }

    ClientDataSet& cds = dados.cdsBalancete;
    MascararOrdenacoes(cds);
    // The chart and its parents are read once and reused for each block, so `contas[i]` and
    // `pais[i]` must stay aligned.
    const std::vector<ContaConsulta> contas =
        ContasDemonstracao(empresas, ClassesContas::Resultado, opcoes.ckBalanceteComOrdeDRE);
    const std::vector<qint64> pais = RetornaSuperioresContas(contas, empresas, empresa);

    // Tells the handler below whether the progress window is showing, so that a failure hides it
    // only when it was opened.
    bool progresso = false;
    {
        db::ControlsDisabled semControles(cds);
        try {
            for (const BlocoDRE& b : blocos) {
                const QString ano4 = anoTexto(b.ano);
                // The block number can be 13, so the accumulated statement takes the month name
                // from the period's end.
                const int mesTexto = gerencial ? b.mes : fim.month();
                ug::PreparaSplashForm(int(contas.size()),
                                      QStringLiteral("Aguarde. Consultando Dados do Relatório (") +
                                          ug::RetornaMesExtenso(mesTexto) + u'/' + anoTexto(b.fim.year()) +
                                          QStringLiteral(").. "),
                                      QStringLiteral("Mostrar"));
                progresso = true;
                const QString periodo = dataTexto(b.inicio) + QStringLiteral(" Até ") + dataTexto(b.fim);
                // In both kinds only the block's last day decides whether a company was closed,
                // even when the period spans several months.
                const std::set<int> encerradas = EmpresasComEncerramento(empresas, b.fim, b.fim);
                // The month's own closing, or every closing of the period.
                const auto encerramento = encerradas.empty() ? std::map<std::pair<int, qint64>, SomaEncerramento>()
                                                             : quSldAnterior(empresas, gerencial ? b.fim : b.inicio, b.fim);
                const CentrosCustoBloco detalhes = opcoes.ckDetalharCentroCusto
                                                       ? CentrosCustoDoBloco(empresas, b.inicio, b.fim)
                                                       : CentrosCustoBloco();
                ug::Log(Marca, QStringLiteral("Vai fazer laço nas contas"));
                for (std::size_t i = 0; i < contas.size(); ++i) {
                    const ContaConsulta& c = contas[i];
                    // Synthetic accounts keep these zeros and are still appended, because the
                    // roll-up needs their rows in place.
                    ValoresConta v;
                    v.debito = Currency();
                    v.credito = Currency();
                    // The choice is made per company, not per account. An analytic account without
                    // closing entries in a closed company gets zeros and does not fall back to its
                    // monthly balances.
                    if (c.tipo == u"A" && encerradas.count(c.empresa)) {
                        const auto soma = encerramento.find({c.empresa, c.codigo});
                        v = ValoresEncerramento(soma == encerramento.end() ? SomaEncerramento() : soma->second);
                    } else if (c.tipo == u"A") {
                        // The monthly statement asks for the last day only, the accumulated one
                        // for the whole range. Of the rows returned the last one is used, and an
                        // account with none keeps zeros.
                        const std::vector<SaldoMes> saldos =
                            quSaldos(empresas, c.empresa, c.codigo, gerencial ? b.fim : b.inicio, b.fim);
                        if (!saldos.empty()) {
                            const SaldoMes& s = saldos.back();
                            v.debito = ug::Trunc2Casas(s.debito);
                            v.credito = ug::Trunc2Casas(s.credito);
                            // The month's movement alone, or the latest month's row.
                            v.anterior = gerencial ? Currency() : ug::Trunc2Casas(s.anterior);
                            // The monthly figure is the movement by itself, debit minus credit:
                            // 300.00 against 1200.00 gives -900.00. The accumulated statement
                            // takes the row's closing balance instead.
                            v.atual = ug::Trunc2Casas(gerencial ? s.debito - s.credito : s.atual);
                        }
                    }
                    AcrescentarLinhaConta(cds, c, pais[i], v, b.mes, ano4, periodo);
                    ug::Log(Marca, QStringLiteral("cdsBalancete.RecordCount:") + QString::number(cds.recordCount()));
                    // Lets the progress window repaint during the loop. Other pending events are
                    // handled here as well, so code they trigger can run while cdsBalancete is
                    // half filled.
                    QCoreApplication::processEvents();
                    ug::PreparaSplashForm(0, QString(), QStringLiteral("Incrementar"));
                    // Must follow the account's own row, so that its cost-centre lines come
                    // straight after it. `detalhes` is empty when the option is off.
                    AcrescentarCentrosCusto(cds, detalhes, c, b.mes, ano4, periodo);
                }
                ug::PreparaSplashForm(0, QString(), QStringLiteral("Ocultar"));
                progresso = false;
                // Runs once the block's rows are all in, and receives the block's number and year
                // because cdsBalancete also holds the earlier blocks.
                if (!cds.isEmpty())
                    CalcularSaldosContas(cds, b.mes, b.ano);
            }
        } catch (...) {
            if (progresso)
                ug::PreparaSplashForm(0, QString(), QStringLiteral("Ocultar"));
            throw;
        }
    }
    // Applied after the last block, so no selection is active on behalf of this report while rows
    // are being rolled up. The copy in MontarDRE lifts it and puts it back.
    AplicarFiltrosRelatorios(tipoRelatorio, cds, selecao);
    cds.first();
    MontarDRE(dados, opcoes, tipoRelatorio, selecao, comporLetras);
    return true;
}

// ---------------------------------------------------------------- income-statement rows

void CopiarContasResultado(ClientDataSet& origem, ClientDataSet& destino, const OpcoesBalancete& opcoes,
                           bool gerencial, bool comMovimentos)
{
    // Source and destination columns are paired by name once, before the loop, so both datasets
    // need each column listed.
    static const char* const Copiados[] = {"SEQUENCIA",      "PACODIGO",        "PCCODIGO",  "CONTA_SUPERIOR",
                                           "PCORDENACAO",    "PCORDENACAODRE",  "PCLETRA",   "PCLETRACONTA",
                                           "PCDESCRICAO",    "PCTIPO",          "PCNIVEL",   "SLD_ANTERIOR",
                                           "ID_SLD_ANTERIOR", "SLD_ATUAL",      "ID_SLD_ATUAL", "MES",
                                           "ANO"};
    static const char* const Movimentos[] = {"MVTO_DEBITO", "MVTO_CREDITO", "VALORPREVISAO"};
    std::vector<std::pair<const Field*, Field*>> pares;
    auto parear = [&](const char* nome) {
        pares.emplace_back(&origem.fieldByName(QLatin1String(nome)), &destino.fieldByName(QLatin1String(nome)));
    };
    for (const char* nome : Copiados)
        parear(nome);
    if (comMovimentos)
        for (const char* nome : Movimentos)
            parear(nome);
    destino.fieldByName(QStringLiteral("PCORDENACAO"))
        .setEditMask(ug::dmGlobal->sMascaraConta.trimmed() + QStringLiteral(";0;_"));
    const Field& ordenacao = origem.fieldByName(QStringLiteral("PCORDENACAO"));
    const Field& tipo = origem.fieldByName(QStringLiteral("PCTIPO"));
    const Field& atual = origem.fieldByName(QStringLiteral("SLD_ATUAL"));
    const Field& debito = origem.fieldByName(QStringLiteral("MVTO_DEBITO"));
    const Field& credito = origem.fieldByName(QStringLiteral("MVTO_CREDITO"));
    Field& idAnterior = destino.fieldByName(QStringLiteral("ID_SLD_ANTERIOR"));
    Field& imprime = destino.fieldByName(QStringLiteral("PRINT"));
    const QString tipoConta = opcoes.cbTipoConta.trimmed();
    const QString lancamentos = opcoes.cbLancamentos.trimmed();

    // Every block, whatever the selection shows; the selection comes back after.
    const QString filtro = origem.filter();
    const bool filtrado = origem.filtered();
    origem.disableControls();
    destino.disableControls();
    // Runs on success and on failure alike. It drops a destination row left half inserted, then
    // gives the source its former filter text before its former on/off state, and balances both
    // disableControls calls.
    auto restaurar = [&] {
        if (destino.isEditing())
            destino.cancel();
        origem.setFiltered(false);
        origem.setFilter(filtro);
        origem.setFiltered(filtrado);
        origem.first();
        origem.enableControls();
        destino.enableControls();
    };
    try {
        origem.setFiltered(false);
        for (origem.first(); !origem.eof(); origem.next()) {
            // Cost-centre lines carry no classification and never pass.
            if (ordenacao.asString().left(1) < QStringLiteral("3"))
                continue;
            destino.append();
            for (const auto& [de, para] : pares) {
                if (de->isNull())
                    para->clear();
                else
                    para->setValue(de->value());
            }
            // Has to come after the column copy, which has just written the source's own side
            // here. In the monthly statement this column shows the side of the movement, debit
            // minus credit.
            if (gerencial)
                idAnterior.setAsString(ctb::frame::RetornaIDSaldo(debito.asCurrency() - credito.asCurrency()));
            // Rows that fail the options are copied too, only with PRINT false;
            // FiltrarImpressaoDRE is what hides them. Any option text other than those tested
            // below leaves the flag as it is.
            bool print = true;
            if (tipoConta == u"Contas Analíticas")
                print = tipo.asString() == u"A";
            else if (tipoConta == u"Contas Sintéticas")
                print = tipo.asString() == u"S";
            // Movement is judged by the truncated current balance, not by the debit and credit
            // columns: 0.009 counts as zero, and so does an accumulated balance of 0 reached by
            // equal debits and credits.
            const bool zerado = ug::Trunc2Casas(atual.asCurrency()).isZero();
            if (lancamentos == u"Com Movimento")
                print = print && !zerado;
            else if (lancamentos == u"Sem Movimento")
                print = print && zerado;
            imprime.setValue(Value(print));
            destino.post();
        }
    } catch (...) {
        restaurar();
        throw;
    }
    restaurar();
}

void FiltrarImpressaoDRE(ClientDataSet& dre, bool somenteComOrdemDRE)
{
    // The old filter is switched off while its text is replaced, and the cursor ends on the first
    // row that passes the new one.
    dre.setFiltered(false);
    dre.setFilter(somenteComOrdemDRE ? QStringLiteral("PRINT = True and PCORDENACAODRE <> ''")
                                     : QStringLiteral("PRINT = True"));
    dre.setFiltered(true);
    dre.first();
}

// Also accepts the forecast kind, which GerarDRE turns down; for that kind cdsBalancete must
// already be filled when this is called. Other kinds return before cdsDRE is cleared.
void MontarDRE(DadosRelatorio& dados, const OpcoesBalancete& opcoes, const QString& tipoRelatorio,
               const SelecaoRelatorio& selecao, bool comporLetras)
{
    const bool gerencial = tipoRelatorio == u"DRE Gerencial";
    if (!gerencial && tipoRelatorio != u"DRE Acumulativo" && tipoRelatorio != u"Previsão")
        return;
    ClientDataSet& dre = dados.cdsDRE;
    LimparClientDataSet(dre);
    CopiarContasResultado(dados.cdsBalancete, dre, opcoes, gerencial, true);
    dre.setIndexFieldNames(opcoes.ckComOrdeDRE ? QStringLiteral("PCORDENACAODRE") : QStringLiteral("PCORDENACAO"));
    FiltrarImpressaoDRE(dre, opcoes.ckComOrdeDRE);
    // Without letters, the PRINT filter set just above remains the selection in force; the
    // report's own filters are applied to cdsDRE only in this branch.
    if (comporLetras && !dre.isEmpty()) {
        ComporLetrasDRE(dre, gerencial ? RegraLetras::Gerencial : RegraLetras::Periodo);
        AplicarFiltrosRelatorios(tipoRelatorio, dre, selecao);
    }
}

// ---------------------------------------------------------------- lettered totals

void ComporLetrasDRE(ClientDataSet& dre, RegraLetras regra)
{
    Field& letras = dre.fieldByName(QStringLiteral("PCLETRA"));
    Field& anterior = dre.fieldByName(QStringLiteral("SLD_ANTERIOR"));
    Field& idAnterior = dre.fieldByName(QStringLiteral("ID_SLD_ANTERIOR"));
    Field& debito = dre.fieldByName(QStringLiteral("MVTO_DEBITO"));
    Field& credito = dre.fieldByName(QStringLiteral("MVTO_CREDITO"));
    Field& atual = dre.fieldByName(QStringLiteral("SLD_ATUAL"));
    Field& idAtual = dre.fieldByName(QStringLiteral("ID_SLD_ATUAL"));
    {
        db::ControlsDisabled semControles(dre);
        for (dre.first(); !dre.eof(); dre.next()) {
            // Lines without letters keep the figures copied from the trial balance.
            const QString lista = letras.asString().trimmed();
            if (lista.isEmpty() || lista == SemLetras)
                continue;
            // RetornaValorLetra works on this same dataset and may leave the cursor elsewhere, so
            // the line is marked here and returned to before it is edited.
            const Bookmark linha = dre.bookmark();
            ValoresLetra soma;
            // Letters stand at every other character; a blank or "-" ends them.
            for (qsizetype i = 0; i < lista.size(); i += 2) {
                // In "A+B+C" the positions read are 0, 2 and 4, giving A, B and C; the characters
                // between them are ignored, so each letter is added whatever separates it from the
                // last.
                const QChar letra = lista.at(i);
                if (letra.isSpace() || letra == u'-')
                    break;
                const ValoresLetra v = RetornaValorLetra(QString(letra), dre);
                // The current balance is truncated per letter, the other figures only after
                // adding. Balances of 10.006 and 20.006 therefore give 10.00 + 20.00 = 30.00,
                // where truncating the sum would give 30.01.
                soma.sldAtual += ug::Trunc2Casas(v.sldAtual);
                soma.mvtoDebito += v.mvtoDebito;
                soma.sldAnterior += v.sldAnterior;
                soma.mvtoCredito += v.mvtoCredito;
                soma.mvtoDebito2 += v.mvtoDebito2;
            }
            dre.gotoBookmark(linha);
            dre.edit();
            const Currency totalAtual = ug::Trunc2Casas(soma.sldAtual);
            atual.setAsCurrency(totalAtual);
            // The side comes from the truncated total, so it agrees with the figure stored beside
            // it.
            idAtual.setAsString(ctb::frame::RetornaIDSaldo(totalAtual));
            switch (regra) {
            // The prior-balance side column again carries the side of the movement, as in
            // CopiarContasResultado; the prior balance and the credit keep their copied values.
            case RegraLetras::Gerencial:
                debito.setAsCurrency(ug::Trunc2Casas(soma.mvtoDebito));
                idAnterior.setAsString(ctb::frame::RetornaIDSaldo(ug::Trunc2Casas(soma.mvtoDebito)));
                break;
            // Writes the movements and then falls into the comparative case for the prior balance,
            // so a change there affects both rules.
            case RegraLetras::Periodo:
                debito.setAsCurrency(ug::Trunc2Casas(soma.mvtoDebito));
                credito.setAsCurrency(ug::Trunc2Casas(soma.mvtoCredito));
                [[fallthrough]];
            case RegraLetras::Comparativo:
                anterior.setAsCurrency(ug::Trunc2Casas(soma.sldAnterior));
                idAnterior.setAsString(ctb::frame::RetornaIDSaldo(ug::Trunc2Casas(soma.sldAnterior)));
                break;
            }
            // Posted before the cursor moves on, so the lookups for later lines run over a dataset
            // that already holds this total.
            dre.post();
        }
        dre.first();
    }
}

}  // namespace ctb::reports
